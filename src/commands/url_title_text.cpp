// Finding the title in the first bytes of a page.
#include <cstdint>
#include <utility>

#include "commands/url_title.hpp"

namespace kelmora::commands::url_title {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The length of a sequence led by `b`, and the range its second byte must lie in; 0 when `b`
// cannot lead one.
struct Lead {
    int length;
    unsigned char low, high;
};
Lead lead_of(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF)
        return {2, 0x80, 0xBF};
    if (b == 0xE0)
        return {3, 0xA0, 0xBF};
    if (b == 0xED)
        return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF)
        return {3, 0x80, 0xBF};
    if (b == 0xF0)
        return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3)
        return {4, 0x80, 0xBF};
    if (b == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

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

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The code point of the valid sequence of `length` bytes at `p`.
char32_t code_point(const unsigned char* p, std::size_t length) {
    if (length == 1)
        return p[0];
    char32_t c = p[0] & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (p[i] & 0x3F);
    return c;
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

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size(), i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            out.push_back(static_cast<char>(p[i++]));
            continue;
        }
        Lead lead = lead_of(p[i]);
        // A maximal valid prefix of a sequence is replaced as one.
        std::size_t good = 0;
        if (lead.length > 0) {
            good = 1;
            if (i + 1 < n && p[i + 1] >= lead.low && p[i + 1] <= lead.high) {
                good = 2;
                while (good < static_cast<std::size_t>(lead.length) && i + good < n &&
                       is_continuation(p[i + good]))
                    ++good;
            }
        }
        if (lead.length > 0 && good == static_cast<std::size_t>(lead.length)) {
            out.append(bytes.substr(i, good));
            i += good;
        } else {
            out.append(kReplacement);
            i += good > 0 ? good : 1;
        }
    }
    return out;
}

std::string_view trim_unicode_space(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    auto length_at = [&](std::size_t i) -> std::size_t {
        Lead lead = lead_of(p[i]);
        return p[i] < 0x80 || lead.length == 0 ? 1 : static_cast<std::size_t>(lead.length);
    };
    std::size_t begin = 0, end = text.size();
    while (begin < end) {
        std::size_t len = length_at(begin);
        if (begin + len > end || !is_unicode_space(code_point(p + begin, len)))
            break;
        begin += len;
    }
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && is_continuation(p[start])) --start;
        if (!is_unicode_space(code_point(p + start, end - start)))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string decode_html_entities(std::string text) {
    static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
        {"&amp;", "&"}, {"&lt;", "<"},   {"&gt;", ">"},   {"&quot;", "\""},
        {"&#39;", "'"}, {"&#x27;", "'"}, {"&nbsp;", " "},
    };
    // In this order, each on the result of the one before: "&amp;lt;" becomes "<".
    for (const auto& [from, to] : kEntities) text = replace_all(text, from, to);
    return text;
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
    std::string title = decode_html_entities(std::string(trim_unicode_space(raw)));
    if (title.empty())
        return std::nullopt;
    return title;
}

}  // namespace kelmora::commands::url_title
