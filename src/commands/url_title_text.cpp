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

}  // namespace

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
