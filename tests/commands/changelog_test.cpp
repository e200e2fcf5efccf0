// Release notes: the line patterns and the command's errors.
#include <gtest/gtest.h>

#include <fstream>

#include "commands/changelog.hpp"
#include "json/writer.hpp"
#include "shell/shell.hpp"
#include "support/fixture.hpp"

namespace kelmora {
namespace {

using commands::parse_changelog;

std::string parsed(std::string_view text) {
    return json::to_json(parse_changelog(text));
}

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
    for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.json) << c.text;
}

TEST(Changelog, CommandReadsTheShippedFile) {
    testing::Backend b;
    auto r = b.call("get_changelog");
    ASSERT_TRUE(r.ok) << r;
    auto entries = r.value().as_array();
    ASSERT_FALSE(entries.empty());
    EXPECT_TRUE(entries[0].as_object().contains("version"));
}

// Beside the program in a build; below the prefix's share/ for an installed one (bin/).
TEST(Changelog, ResourceFolderOfTheProgram) {
    struct Case {
        const char* program_dir;
        const char* resources;
    } cases[] = {
        {"/usr/bin", "/usr/share/kelmora"},
        {"/home/ann/.local/bin", "/home/ann/.local/share/kelmora"},
        {"/home/ann/kelmora/build", "/home/ann/kelmora/build"},
        {"/opt/kelmora", "/opt/kelmora"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::resource_dir_for(c.program_dir), c.resources) << c.program_dir;
}

TEST(Changelog, CommandErrors) {
    testing::TempDir resources;
    shell::HeadlessShell::Options options;
    options.resource_dir = resources.path();
    testing::Backend b({}, options);
    auto path = resources.path() / "CHANGELOG.md";
    EXPECT_EQ(b.call("get_changelog").error(), "CHANGELOG.md not found at " + path.string());

    std::ofstream(path, std::ios::binary) << "## [1.0.0] - 2024-01-01\n- \xff\xfe\n";
    EXPECT_EQ(b.call("get_changelog").error(),
              "Failed to read CHANGELOG.md: stream did not contain valid UTF-8");

    std::ofstream(path, std::ios::binary | std::ios::trunc) << "## [3.0.0] - 2025-03-03\n";
    EXPECT_EQ(b.call("get_changelog").json,
              R"([{"version":"3.0.0","date":"2025-03-03","sections":[]}])");
}

}  // namespace
}  // namespace kelmora
