#pragma once
// HTTPS requests with libcurl for the updater and the analytics client: certificates checked,
// redirects followed (to HTTPS only), blocking; call them off the main thread.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelmora::net {

struct HttpsOptions {
    // Trust these certificate authorities instead of the system's (tests, private hosts).
    std::optional<std::filesystem::path> ca_file;
    long connect_timeout_ms = 30000;
    long timeout_ms = 0;  // 0: no limit on the whole transfer
    // A transfer that moves less than `low_speed_bytes` a second for `stall_timeout_s` seconds
    // running is given up.
    long stall_timeout_s = 60;
    long low_speed_bytes = 1;
    // A body longer than this (announced or as it arrives) ends the transfer; none: no limit.
    std::optional<std::uint64_t> max_body_bytes;
};

struct Response {
    long status = 0;
    std::string body;
};

// What a download reports while it runs (all on the calling thread).
struct DownloadProgress {
    // Once, before the first chunk: the announced length, when the server gave one.
    std::function<void(std::optional<std::uint64_t> content_length)> on_started;
    // For every chunk of the body: its length in bytes.
    std::function<void(std::size_t chunk_length)> on_chunk;
};

// A GET; an error text for a transport failure (a status of 400 or more is a response).
std::expected<Response, std::string> https_get(const std::string& url, const HttpsOptions& options,
                                               const DownloadProgress* progress = nullptr);

// A GET whose body goes to `sink` as it arrives instead of into the response, which keeps it
// out of memory; `sink` answers an error text to end the transfer.
using BodySink = std::function<std::optional<std::string>(std::string_view chunk)>;
std::expected<Response, std::string> https_get_to(const std::string& url,
                                                  const HttpsOptions& options,
                                                  const BodySink& sink,
                                                  const DownloadProgress* progress = nullptr);

// A POST of `body` with the given header lines ("Name: value").
std::expected<Response, std::string> https_post(const std::string& url,
                                                const std::vector<std::string>& headers,
                                                const std::string& body,
                                                const HttpsOptions& options);

}  // namespace kelmora::net
