/*
 * Turns version text into a Version and puts two of them in order. Parsing cuts the text down from
 * its ends: a leading v, then everything after the first plus, then everything after the first
 * dash, until three dotted numbers must be left. The comparison leans on what parsing enforces:
 * numeric identifiers carry no leading zeros, so their length and then their text give their order
 * without a conversion.
 */
#include "update/version.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <tuple>

#include "util.hpp"

namespace kelmora::update {

namespace {

bool is_digits(std::string_view s) {
    return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view s) {
    return !s.empty() && std::ranges::all_of(s, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c == '-';
    });
}

// Empty parts are kept: "a..b" gives "a", "", "b", and empty text gives one empty part. Callers
// therefore catch stray dots by checking each part. The parts are views into the text behind s and
// must not outlive it.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    for (;;) {
        auto at = s.find(sep);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        s.remove_prefix(at + 1);
    }
}

// A number without leading zeros that fits 64 bits.
std::optional<std::uint64_t> number(std::string_view s) {
    if (!is_digits(s) || (s.size() > 1 && s[0] == '0'))
        return std::nullopt;
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Digits alone can still fail here: 18446744073709551616 is one above the largest 64-bit value
    // and is out of range.
    if (ec != std::errc{} || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

std::strong_ordering compare_identifiers(const std::string& a, const std::string& b) {
    bool an = is_digits(a), bn = is_digits(b);
    if (an && bn) {
        if (a.size() != b.size())
            return a.size() <=> b.size();  // no leading zeros: longer is larger
        // With equal lengths the first differing digit decides, so text order is numeric order.
        return a.compare(b) <=> 0;
    }
    if (an != bn)
        return an ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

}  // namespace

std::strong_ordering Version::operator<=>(const Version& o) const {
    if (auto c = std::tie(major, minor, patch) <=> std::tie(o.major, o.minor, o.patch); c != 0)
        return c;
    // At least one list is empty here, so equal sizes mean that both are.
    if (pre_release.empty() || o.pre_release.empty())
        return o.pre_release.size() == pre_release.size() ? std::strong_ordering::equal
               : pre_release.empty()                      ? std::strong_ordering::greater
                                                          : std::strong_ordering::less;
    for (std::size_t i = 0; i < pre_release.size() && i < o.pre_release.size(); ++i)
        if (auto c = compare_identifiers(pre_release[i], o.pre_release[i]); c != 0)
            return c;
    return pre_release.size() <=> o.pre_release.size();
}

std::expected<Version, std::string> parse_version(std::string_view text) {
    auto bad = [&](std::string_view why) {
        return std::unexpected(cat("invalid version \"", text, "\": ", why));
    };
    std::string_view rest = text;
    if (rest.starts_with('v'))
        rest.remove_prefix(1);
    Version v;
    // The plus is looked for before the dash because build metadata may hold dashes: "1.0.0+a-b"
    // has no pre-release.
    if (auto plus = rest.find('+'); plus != std::string_view::npos) {
        auto build = rest.substr(plus + 1);
        for (auto id : split(build, '.'))
            if (!is_identifier(id))
                return bad("malformed build metadata");
        v.build = std::string(build);
        rest = rest.substr(0, plus);
    }
    if (auto dash = rest.find('-'); dash != std::string_view::npos) {
        for (auto id : split(rest.substr(dash + 1), '.')) {
            // "rc.01" fails because 01 is numeric with a leading zero, while "01a" passes as
            // alphanumeric.
            if (!is_identifier(id) || (is_digits(id) && !number(id)))
                return bad("malformed pre-release");
            v.pre_release.emplace_back(id);
        }
        rest = rest.substr(0, dash);
    }
    // "1.2" fails on the count, "1..2" has three parts and fails at its empty number.
    auto core = split(rest, '.');
    if (core.size() != 3)
        return bad("expected major.minor.patch");
    auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
    if (!major || !minor || !patch)
        return bad("the numbers must be whole numbers without leading zeros");
    v.major = *major;
    v.minor = *minor;
    v.patch = *patch;
    return v;
}

}  // namespace kelmora::update
