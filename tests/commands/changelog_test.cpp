// Release notes: the line patterns and the notes the command answers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "commands/changelog.hpp"
#include "json/writer.hpp"
#include "support/fixture.hpp"

namespace kelmora {
namespace {

using commands::parse_changelog;

// Serialises the parsed entries so that one string comparison covers field names, nesting and the
// order of entries, sections and items together.
std::string parsed(std::string_view text) {
    return json::to_json(parse_changelog(text));
}

// Covers which lines open an entry, a section or an item. In the seventh case `### Before` and `-
// dropped` precede any dated version and vanish, while `## [Unreleased]` matches no pattern and so
// does not close the open section: `- three` joins `two` under 2.0.0.
TEST(Changelog, Patterns) {
    struct Case {
        const char* text;
        const char* json;
    } cases[] = {
        {"## [1.2.0] - 2024-05-01\n### Added\n- First\n- Second\n",
         R"([{"version":"1.2.0","date":"2024-05-01","sections":[{"category":"Added","items":["First","Second"]}]}])"},
        {"## [1.0.0] - 2024-01-02 (hotfix)\n",
         R"([{"version":"1.0.0","date":"2024-01-02","sections":[]}])"},
        {"## [Unreleased]\n## 1.0.0 - 2024-01-01\n#### Deep\n-x\n", "[]"},
        {"## [1.0.0] - 2024-01-01\n- orphan\n### Fixed\n  - indented\n- kept\n",
         R"([{"version":"1.0.0","date":"2024-01-01","sections":[{"category":"Fixed","items":["kept"]}]}])"},
        {"## [1.0.0] - 2024-01-01\n### A\n### B\n- b\n",
         R"([{"version":"1.0.0","date":"2024-01-01","sections":[{"category":"A","items":[]},{"category":"B","items":["b"]}]}])"},
        {"## [1.0.0] - 2024-01-01\r\n### Added\r\n- One\r\n",
         R"([{"version":"1.0.0","date":"2024-01-01","sections":[{"category":"Added","items":["One"]}]}])"},
        {"### Before\n- dropped\n## [2.0.0] - 2024-02-02\n### Changed\n- two\n## [Unreleased]\n- "
         "three\n"
         "## [1.0.0] - 2024-01-01\n### Added\n- one",
         R"([{"version":"2.0.0","date":"2024-02-02","sections":[{"category":"Changed","items":["two","three"]}]},)"
         R"({"version":"1.0.0","date":"2024-01-01","sections":[{"category":"Added","items":["one"]}]}])"},
        {"", "[]"},
    };
    // Streams the input text on failure, since the cases carry no names.
    for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.json) << c.text;
}

// The notes are those the program was built with, whatever lies beside it: its own version first.
TEST(Changelog, CommandAnswersTheNotesBuiltIntoTheProgram) {
    // Binary mode keeps line endings as they are on disk, so the comparison is byte for byte.
    std::ifstream in(std::filesystem::path(KELMORA_SOURCE_DIR) / "CHANGELOG.md", std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(commands::embedded_changelog(), source);

    testing::Backend b;
    auto r = b.call("get_changelog");
    ASSERT_TRUE(r.ok) << r;
    // The command must answer exactly what the parser makes of the same text, so the two cannot
    // drift apart.
    EXPECT_EQ(r.json, parsed(source));
    auto entries = r.value().as_array();
    // Stops here on an empty list, because the next line indexes the first entry.
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].at("version"), KELMORA_VERSION);
}

}  // namespace
}  // namespace kelmora
