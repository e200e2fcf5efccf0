#include "base/utf8.hpp"

namespace kelmora {

std::size_t utf8_sequence(std::string_view s, std::size_t& bad) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = at(0);
    bad = 1;
    std::size_t length = 0;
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
        bad = i + 1;
    }
    return length;
}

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

std::string path_text(const std::filesystem::path& path) {
    std::string out;
    out.reserve(path.native().size());
    append_valid_utf8(out, path.native());
    return out;
}

}  // namespace kelmora
