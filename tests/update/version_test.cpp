// Semantic versions as the updater compares them.
#include <gtest/gtest.h>

#include "update/version.hpp"

namespace kelmora::update {
namespace {

// Parses a text that the test expects to be valid. On failure it records the error and returns a
// default version, so the remaining pairs are still compared.
Version v(std::string_view text) {
    auto parsed = parse_version(text);
    EXPECT_TRUE(parsed) << text << ": " << parsed.error();
    return parsed.value_or(Version{});
}

TEST(Version, OrderOfVersions) {
    // Each pair: the first is older than the second.
    const char* older_newer[][2] = {
        {"1.14.0", "1.15.0"},
        {"1.14.0", "1.14.1"},
        {"1.14.9", "1.15.0"},
        {"1.9.0", "1.10.0"},  // numbers, not texts
        {"1.14.0", "2.0.0"},
        {"1.15.0-rc.1", "1.15.0"},  // a release above its pre-releases
        {"1.15.0-alpha", "1.15.0-alpha.1"},
        {"1.15.0-alpha.1", "1.15.0-alpha.beta"},  // numeric below alphanumeric
        {"1.15.0-beta.2", "1.15.0-beta.11"},
        {"1.15.0-beta.11", "1.15.0-rc.1"},
        {"1.14.0", "1.15.0-rc.1"},
    };
    // Both directions are checked, as a faulty ordering could call each version older than the
    // other.
    for (const auto& [a, b] : older_newer) {
        EXPECT_LT(v(a), v(b)) << a << " < " << b;
        EXPECT_GT(v(b), v(a)) << b << " > " << a;
    }
}

TEST(Version, EqualVersions) {
    // Equality has to leave out `build`, although the parser keeps it.
    const char* same[][2] = {
        {"1.14.0", "1.14.0"},
        {"v1.14.0", "1.14.0"},
        {"1.14.0+build.7", "1.14.0"},  // build metadata has no order
        {"1.15.0-rc.1+a", "1.15.0-rc.1+b"},
    };
    for (const auto& [a, b] : same) EXPECT_EQ(v(a), v(b)) << a << " == " << b;
}

TEST(Version, ParsedParts) {
    auto p = v("v2.10.3-rc.1+linux");
    EXPECT_EQ(p.major, 2u);
    EXPECT_EQ(p.minor, 10u);
    EXPECT_EQ(p.patch, 3u);
    // Numeric parts are stored as text too, so the comparison has to recognize them as numbers.
    EXPECT_EQ(p.pre_release, (std::vector<std::string>{"rc", "1"}));
    EXPECT_EQ(p.build, "linux");
}

TEST(Version, MalformedVersionsAreRefused) {
    // The last text has twenty nines, more than 64 bits can hold (18446744073709551615), and must
    // be refused, not wrapped around.
    for (const char* text :
         {"", "1", "1.14", "1.14.0.1", "01.14.0", "1.14.x", "1.14.0-", "1.14.0-rc..1",
          "1.14.0-rc.01", "1.14.0+", "1.14.0 ", "-1.0.0", "1.14.0-ü", "99999999999999999999.0.0"}) {
        auto parsed = parse_version(text);
        EXPECT_FALSE(parsed) << '"' << text << '"';
        // EXPECT does not stop the test, and `error()` may be read only if parsing failed.
        if (!parsed) {
            EXPECT_TRUE(parsed.error().starts_with("invalid version")) << parsed.error();
        }
    }
}

}  // namespace
}  // namespace kelmora::update
