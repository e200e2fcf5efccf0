// Answers are UTF-8 whatever bytes they were made from: file system paths, names the page sent,
// text stored by other programs.
#include <gtest/gtest.h>

#include "json/writer.hpp"
#include "support/fixture.hpp"

namespace kelmora {
namespace {

using testing::Backend;
using testing::TempDir;

// The number of replacements follows how far the bytes could have been a valid sequence. E2 82 is
// a proper beginning and becomes one, while C0 can start nothing and A0 may not follow ED, so
// there each byte is replaced by itself: two for C0 AF, three for ED A0 80.
TEST(JsonWriter, TextThatIsNoUtf8IsRepairedWithReplacementCharacters) {
    struct Case {
        const char* what;
        std::string text;
        std::string json;
    } cases[] = {
        {"valid text of every length", "a\u00e9\u20ac\U0001F600\"",
         "\"a\u00e9\u20ac\U0001F600\\\"\""},
        {"a lone byte",
         "a\xff"
         "b",
         "\"a\uFFFDb\""},
        {"a continuation byte without a lead", "\x80\x80", "\"\uFFFD\uFFFD\""},
        {"a cut-off sequence is one replacement", "x\xe2\x82", "\"x\uFFFD\""},
        {"a cut-off sequence before a quote", "\xf0\x9f\x98\"", "\"\uFFFD\\\"\""},
        {"an overlong form", "\xc0\xaf", "\"\uFFFD\uFFFD\""},
        {"a surrogate", "\xed\xa0\x80", "\"\uFFFD\uFFFD\uFFFD\""},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\"\uFFFD\uFFFD\uFFFD\uFFFD\""},
        {"control characters still escaped", "\x01\xff\n", "\"\\u0001\uFFFD\\n\""},
    };
    for (const auto& c : cases) {
        std::string out;
        json::write_json_string(out, c.text);
        EXPECT_EQ(out, c.json) << c.what;
    }
}

TEST(JsonWriter, AnswersCarryNoInvalidUtf8) {
    // Declared before the Backend, so it is destroyed after it and the folder outlives its user.
    TempDir root;
    // A Latin-1 folder name, then a cut-off three-byte sequence.
    auto data_dir = root.path() / "d\xe9j\xe0\xe2\x82-data";
    Backend b(data_dir);
    // Three replacements: E9 is cut off by the `j`, E0 cannot be continued by E2, and E2 82 is cut
    // off by the hyphen and counts as one.
    auto repaired = (root.path() / "d\uFFFDj\uFFFD\uFFFD-data").string();
    struct Case {
        const char* command;
        const char* args;
        std::string json;
    } cases[] = {
        {"get_image_path", R"({"fileName":"i.png"})", "\"" + repaired + "/images/i.png\""},
        {"get_logo_path", R"({"fileName":"l.png"})", "\"" + repaired + "/logos/l.png\""},
        {"no_such\xff\xfe_command", "{}", "\"Command no_such\uFFFD\uFFFD_command not found\""},
    };
    for (const auto& c : cases) {
        auto r = b.call(c.command, c.args);
        // Compares the raw answer text, so no parser stands between the bytes and the check.
        EXPECT_EQ(r.json, c.json) << c.command;
    }
}

}  // namespace
}  // namespace kelmora
