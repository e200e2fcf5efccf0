#pragma once
// UTF-8 validation with the usual repair: every invalid part (the longest prefix of a sequence
// that could still have been valid, or else one byte) becomes one U+FFFD.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kelmora {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at the start of `s` (not empty), or 0 with `bad` set to
// the length of its invalid part (at least 1).
std::size_t utf8_sequence(std::string_view s, std::size_t& bad);

// Appends the code point `cp` (at most U+10FFFF, no surrogate) to `out` as UTF-8.
void append_utf8(std::string& out, std::uint32_t cp);

// Appends `text` to `out` with each invalid part replaced.
void append_valid_utf8(std::string& out, std::string_view text);

bool is_valid_utf8(std::string_view text);

// The bytes as UTF-8, each invalid or cut-off part replaced.
std::string utf8_lossy(std::string_view bytes);

// Whether `b` continues a sequence (10xxxxxx).
constexpr bool is_utf8_continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The length a sequence led by `b` claims (1 for ASCII and for a byte that leads nothing).
constexpr std::size_t utf8_lead_length(unsigned char b) {
    return b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
}

// The number of bytes at the end of `s` that begin a sequence without finishing it.
std::size_t unfinished_utf8(std::string_view s);

// At most `max_bytes` of `text`, cut back to the start of a character that would be split.
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes);

// Trims Unicode white space at both ends of a valid UTF-8 text.
std::string_view trim_unicode_space(std::string_view text);

// A path as UTF-8 text (for the page, logs and archive entry names), each invalid part replaced.
std::string path_text(const std::filesystem::path& path);

}  // namespace kelmora
