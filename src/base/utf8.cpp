/*
 * Checks, repairs, cuts, trims and writes UTF-8 byte by byte. utf8_sequence() judges the sequence
 * at the start of a text, and both validation and repair walk a text by calling it again on what
 * remains. The cutting and trimming functions return views into the caller's bytes, so those must
 * outlive the result.
 */
#include "base/utf8.hpp"

namespace kelmora {

// `s` must not be empty. Returns the length of the valid sequence at its start, or 0 with `bad`
// set to how many bytes one replacement character stands for. E2 82 41 gives 0 and bad 2, so the
// 41 is read afresh as "A".
std::size_t utf8_sequence(std::string_view s, std::size_t& bad) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = at(0);
    bad = 1;
    std::size_t length = 0;
    // C0 and C1 could only begin overlong forms, and F5 upwards would lie beyond U+10FFFF, so
    // neither is a lead byte.
    if (lead < 0x80)
        length = 1;
    else if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4;
    else
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= s.size())
            return 0;
        unsigned char c = at(i);
        unsigned char low = 0x80, high = 0xbf;
        // Only the second byte has narrower limits. After E0 and F0 they shut out overlong forms,
        // after ED the surrogates U+D800 to U+DFFF, and after F4 what lies above U+10FFFF.
        if (i == 1) {
            if (lead == 0xe0)
                low = 0xa0;
            if (lead == 0xed)
                high = 0x9f;
            if (lead == 0xf0)
                low = 0x90;
            if (lead == 0xf4)
                high = 0x8f;
        }
        if (c < low || c > high)
            return 0;
        // Counts the bytes that fitted so far, for the case that the next one is wrong or absent.
        bad = i + 1;
    }
    return length;
}

// Each step removes at least one byte, as `bad` is never below 1, so the loop ends on malformed
// input too.
void append_valid_utf8(std::string& out, std::string_view rest) {
    while (!rest.empty()) {
        std::size_t bad = 0;
        std::size_t n = utf8_sequence(rest, bad);
        if (n) {
            out.append(rest.substr(0, n));
        } else {
            out.append(kReplacementCharacter);
            n = bad;
        }
        rest.remove_prefix(n);
    }
}

bool is_valid_utf8(std::string_view rest) {
    while (!rest.empty()) {
        std::size_t bad = 0;
        std::size_t n = utf8_sequence(rest, bad);
        if (n == 0)
            return false;
        rest.remove_prefix(n);
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    append_valid_utf8(out, bytes);
    return out;
}

// Counts the bytes at the end that begin a sequence still lacking its rest, so a caller reading in
// pieces can hold them back. For a text ending in E2 82 the lead wants 3 bytes and 2 are there:
// the result is 2. With E2 82 AC it is 0.
std::size_t unfinished_utf8(std::string_view s) {
    std::size_t n = 0;
    // Three bytes are enough to look at, since the longest sequence has four and an unfinished one
    // lacks at least one.
    while (n < s.size() && n < 3) {
        auto c = static_cast<unsigned char>(s[s.size() - 1 - n]);
        if (is_utf8_continuation(c)) {
            ++n;
            continue;
        }
        std::size_t len = utf8_lead_length(c);
        return len > n + 1 ? n + 1 : 0;
    }
    return 0;
}

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes)
        return text;
    // text[cut] is the first byte left out; while it continues a character, the cut moves back to
    // that character's lead. "aé" has 3 bytes, and with a limit of 2 only "a" remains.
    std::size_t cut = max_bytes;
    while (cut > 0 && is_utf8_continuation(static_cast<unsigned char>(text[cut]))) --cut;
    return text.substr(0, cut);
}

namespace {

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The code point of the valid sequence of `length` bytes at `p`.
char32_t code_point(const unsigned char* p, std::size_t length) {
    if (length == 1)
        return p[0];
    // The mask keeps the lead's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four. C2 A0
    // gives 2, then 2 * 64 + 0x20 = 0xA0, the no-break space.
    char32_t c = p[0] & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (p[i] & 0x3F);
    return c;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    // A byte that leads no sequence counts as one character.
    auto length_at = [&](std::size_t i) -> std::size_t {
        return p[i] < 0xC2 || p[i] > 0xF4 ? 1 : utf8_lead_length(p[i]);
    };
    std::size_t begin = 0, end = text.size();
    while (begin < end) {
        std::size_t len = length_at(begin);
        // A sequence that would run past the end stops the trimming before its missing bytes are
        // read.
        if (begin + len > end || !is_unicode_space(code_point(p + begin, len)))
            break;
        begin += len;
    }
    // From the end a character is found by stepping back over its continuation bytes. Text of
    // spaces alone has already brought `begin` up to `end`, so the result is empty.
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && is_utf8_continuation(p[start])) --start;
        if (!is_unicode_space(code_point(p + start, end - start)))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

// A Linux path may hold bytes that are not UTF-8. Once some were replaced, the text no longer
// names the same file, so it is for showing rather than opening.
std::string path_text(const std::filesystem::path& path) {
    std::string out;
    out.reserve(path.native().size());
    append_valid_utf8(out, path.native());
    return out;
}

// `cp` must be a valid code point up to U+10FFFF and no surrogate. U+20AC takes the three-byte
// branch and gives E2 82 AC.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace kelmora
