#pragma once
// The page's call messages as the window reads them. A call's text is small: the bytes of each
// Uint8Array in its arguments come ahead of it, posted to kStagedBytesPath as they are (no text),
// and the message names them by their tokens and their places in the arguments:
//   {"cmd": name, "args": {... "imageData": [] ...},
//    "staged": [{"path": ["imageData"], "token": "…"}]}
// Each place holds an empty array, where the bytes go as the parser's byte arrays (json/parse.hpp).
#include <cstddef>
#include <cstdint>
#include <expected>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ipc/call.hpp"

namespace kelmora::shell {

// Where the page posts a Uint8Array's bytes, in parts: the first to
// kelmora://localhost<this>/<byte count>, answered with a token, each further one to
// <this>/to/<token>.
inline constexpr std::string_view kStagedBytesPath = "/__kelmora/bytes";

// Bytes the page sent ahead of its call, until the call's message takes them. Shared by the main
// thread (which stages and reads most messages) and the ordered queue (which reads long ones).
class StagedBytes {
  public:
    // All the bytes held or announced at once: the test bridge's bound on a call's body.
    static constexpr std::size_t kMaxBytes = std::size_t{256} << 20;

    // A new token for `count` bytes to come, or why they are refused.
    std::expected<std::string, std::string> begin(std::size_t count);
    // Adds the next part of the token's bytes; a part past their count lets all of them go.
    std::expected<void, std::string> append(const std::string& token,
                                            std::span<const std::uint8_t> part);
    // The token's whole bytes, once; an incomplete set is let go and refused.
    std::expected<std::vector<std::uint8_t>, std::string> take(const std::string& token);
    // begin and append at once.
    std::expected<std::string, std::string> stage(std::span<const std::uint8_t> bytes);
    // A page that loads again never sends the calls of what it staged before.
    void clear();
    std::size_t held() const;  // counted as announced

  private:
    struct Entry {
        std::size_t count;
        std::vector<std::uint8_t> bytes;
    };
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> staged_;
    std::size_t total_ = 0;
};

// A call names at most this many staged arrays.
inline constexpr std::size_t kMaxStagedPerCall = 64;

// Reads the page's message into `call` (its name, payload, keys given twice and byte arrays),
// taking the staged bytes it names: a refused message takes them too, so none is left behind.
// The error says why it is no call, for "malformed call from the page: …".
std::expected<void, std::string> read_page_message(std::string_view text, StagedBytes& staged,
                                                   ipc::Call& call);

}  // namespace kelmora::shell
