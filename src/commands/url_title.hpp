#pragma once
// The title of the web page behind an address, for web-address references.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "app_handle.hpp"

namespace kelmora::commands {

// Fetches `url` (http and https only, redirects included) within 5 seconds and answers the text
// of its <title> element, or null for every failure and every page without a usable title. The
// transfer runs on the blocking pool, a few at a time; waiting fetches hold no thread.
boost::asio::awaitable<std::optional<std::string>> fetch_url_title(AppHandle app, std::string url);

// The pieces of the title search, on the received bytes.
namespace url_title {
inline constexpr std::size_t kWindowBytes = 65536;
inline constexpr std::chrono::milliseconds kTimeBudget{5000};

// "&amp;", "&lt;", "&gt;", "&quot;" and "&nbsp;", replaced one after another, then the numeric
// references ("&#39;", "&#x27;").
std::string decode_html_entities(std::string text);
// The title of a page given as its first bytes (at most the window), or nullopt: trimmed, its
// entities decoded, then its control characters and direction marks dropped (HTML's white space
// becomes a space).
std::optional<std::string> title_of_page(std::string_view body);
}  // namespace url_title

// The transfer itself, on the calling thread, within `budget`.
std::optional<std::string> fetch_url_title_now(std::string url,
                                               std::chrono::milliseconds budget = url_title::kTimeBudget);

}  // namespace kelmora::commands
