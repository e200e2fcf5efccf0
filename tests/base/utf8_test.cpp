// The UTF-8 helpers every layer shares: repair, trimming, cutting at character boundaries.
#include <gtest/gtest.h>

#include <string>

#include "base/utf8.hpp"

namespace kelmora {
namespace {

constexpr std::string_view R = kReplacementCharacter;

TEST(Utf8, LossyReplacesEachInvalidPartOnce) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"a\xFFz", std::string("a") + std::string(R) + "z"},
        // A lead with a fitting second byte and then a stop: one replacement for both.
        {"\xE4\xB8z", std::string(R) + "z"},
        // The second byte out of range: the lead alone, then the byte on its own.
        {"\xE0\x80z", std::string(R) + std::string(R) + "z"},
        // A surrogate is no character.
        {"\xED\xA0\x80", std::string(R) + std::string(R) + std::string(R)},
        // Cut off at the end.
        {"ab\xF0\x9F\x98", std::string("ab") + std::string(R)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_lossy(c.in), c.out) << c.in;
        EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out) << c.in;
    }
}

TEST(Utf8, TrimsUnicodeSpaceAtBothEnds) {
    EXPECT_EQ(trim_unicode_space("\xE3\x80\x80 \t标题\xC2\xA0\n"), "标题");
    EXPECT_EQ(trim_unicode_space(" a b "), "a b");
    EXPECT_EQ(trim_unicode_space("\xE2\x80\x83"), "");
    // A space whose bytes have not all come is kept.
    EXPECT_EQ(trim_unicode_space("x \xE3\x80"), "x \xE3\x80");
}

TEST(Utf8, CutsOnlyBetweenCharacters) {
    const std::string text = "ab\xE4\xB8\xAD";  // "ab中"
    EXPECT_EQ(utf8_prefix(text, 10), text);
    EXPECT_EQ(utf8_prefix(text, 5), text);
    EXPECT_EQ(utf8_prefix(text, 4), "ab");
    EXPECT_EQ(utf8_prefix(text, 3), "ab");
    EXPECT_EQ(unfinished_utf8(text), 0u);
    EXPECT_EQ(unfinished_utf8(text.substr(0, 4)), 2u);
    EXPECT_EQ(unfinished_utf8(text.substr(0, 3)), 1u);
    EXPECT_EQ(unfinished_utf8("ab"), 0u);
}

}  // namespace
}  // namespace kelmora
