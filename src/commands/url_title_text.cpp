// Finding the title in the first bytes of a page.
#include <cstdint>
#include <utility>

#include "base/utf8.hpp"
#include "commands/url_title.hpp"

namespace kelmora::commands::url_title {

namespace {

unsigned char ascii_lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

// The first position at or after `from` where `needle` (lower-case ASCII) occurs, ASCII letters
// compared without regard to case.
std::size_t find_ascii_nocase(std::string_view hay, std::string_view needle, std::size_t from) {
    if (needle.size() > hay.size())
        return std::string_view::npos;
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() &&
               ascii_lower(hay[i + k]) == static_cast<unsigned char>(needle[k]))
            ++k;
        if (k == needle.size())
            return i;
    }
    return std::string_view::npos;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (;;) {
        std::size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos)
            return out.append(text.substr(pos));
        out.append(text.substr(pos, hit - pos)).append(to);
        pos = hit + from.size();
    }
}

// "&#65;" and "&#x41;": the character, or U+FFFD for a number that names none (zero, a
// surrogate, past U+10FFFF). A reference without its ";" or without digits stays as written.
std::string decode_numeric_references(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (;;) {
        std::size_t amp = text.find("&#", pos);
        if (amp == std::string_view::npos)
            return out.append(text.substr(pos));
        out.append(text.substr(pos, amp - pos));
        std::size_t i = amp + 2;
        bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        if (hex)
            ++i;
        std::size_t digits_from = i;
        std::uint32_t cp = 0;
        bool too_big = false;
        for (; i < text.size(); ++i) {
            char c = text[i];
            int digit = c >= '0' && c <= '9'                ? c - '0'
                        : hex && c >= 'a' && c <= 'f'       ? c - 'a' + 10
                        : hex && c >= 'A' && c <= 'F'       ? c - 'A' + 10
                                                            : -1;
            if (digit < 0)
                break;
            if (!too_big)
                cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
            too_big = too_big || cp > 0x10FFFF;
        }
        if (i == digits_from || i >= text.size() || text[i] != ';') {
            out.append(text.substr(amp, 2));
            pos = amp + 2;
            continue;
        }
        if (too_big || cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
            out.append(kReplacementCharacter);
        else
            append_utf8(out, cp);
        pos = i + 1;
    }
}

// The code point of the valid sequence at the start of `s`, and its length.
std::uint32_t code_point(std::string_view s, std::size_t& length) {
    auto b = static_cast<unsigned char>(s[0]);
    length = utf8_lead_length(b);
    if (length == 1)
        return b;
    std::uint32_t cp = b & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
    return cp;
}

// Marks that turn or isolate the direction of the text around them: a title could read backwards
// ("\u202Egnp.exe" shows as "exe.png"). The byte order mark joins them: it is invisible.
bool is_direction_mark(std::uint32_t cp) {
    return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

// HTML's white space becomes a space; every other control character and direction mark goes.
std::string without_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        std::size_t length = 1;
        std::uint32_t cp = code_point(text, length);
        if (cp == '\t' || cp == '\n' || cp == '\r' || cp == '\f')
            out += ' ';
        else if (!(cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || is_direction_mark(cp)))
            out.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}

}  // namespace

std::string decode_html_entities(std::string text) {
    static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", " "},
    };
    // In this order, each on the result of the one before: "&amp;lt;" becomes "<", and numeric
    // references last.
    for (const auto& [from, to] : kEntities) text = replace_all(text, from, to);
    return decode_numeric_references(text);
}

std::optional<std::string> title_of_page(std::string_view body) {
    std::string page = utf8_lossy(body.substr(0, kWindowBytes));
    std::size_t open = find_ascii_nocase(page, "<title", 0);
    if (open == std::string::npos)
        return std::nullopt;
    std::size_t gt = page.find('>', open);
    if (gt == std::string::npos)
        return std::nullopt;
    std::size_t close = find_ascii_nocase(page, "</title>", gt + 1);
    if (close == std::string::npos)
        return std::nullopt;
    auto raw = std::string_view(page).substr(gt + 1, close - gt - 1);
    std::string title =
        without_controls(decode_html_entities(std::string(trim_unicode_space(raw))));
    if (title.empty())
        return std::nullopt;
    return title;
}

}  // namespace kelmora::commands::url_title
