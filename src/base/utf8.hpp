#pragma once
// UTF-8 validation with the usual repair: every invalid part (the longest prefix of a sequence
// that could still have been valid, or else one byte) becomes one U+FFFD.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kelmora {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at the start of `s` (not empty), or 0 with `bad` set to
// the length of its invalid part (at least 1).
std::size_t utf8_sequence(std::string_view s, std::size_t& bad);

// Appends `text` to `out` with each invalid part replaced.
void append_valid_utf8(std::string& out, std::string_view text);

bool is_valid_utf8(std::string_view text);

// A path as UTF-8 text (for the page, logs and archive entry names), each invalid part replaced.
std::string path_text(const std::filesystem::path& path);

}  // namespace kelmora
