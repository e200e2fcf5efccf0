// tools/embed_assets run on small page folders written by the tests.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/fixture.hpp"

namespace kelmora {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

struct Run {
    int status;
    std::string table;
    std::string errors;
};

// Runs the tool through the shell on the "dist" folder under `dir`, with stderr sent to a file so
// that tests can check the message. `status` is the raw value from std::system, not an exit code,
// so compare it only with 0.
Run embed(const testing::TempDir& dir) {
    auto out = dir.path() / "table.cpp";
    auto err = dir.path() / "stderr.txt";
    std::string command = std::string("'") + KELMORA_EMBED_ASSETS + "' '" +
                          (dir.path() / "dist").string() + "' '" + out.string() + "' 2>'" +
                          err.string() + "'";
    int status = std::system(command.c_str());
    return {status, testing::file_text(out), testing::file_text(err)};
}

TEST(EmbedAssets, KeysEveryFileAndHashesEveryScript) {
    testing::TempDir dir;
    write(dir.path() / "dist/index.html",
          "<html><head><script type=\"module\" src=\"/assets/a.js\"></script></head></html>");
    write(dir.path() / "dist/assets/a.js", "");
    // The space and quotes in this name check that a key is escaped when written as a C++ string
    // literal: the table must hold \" for each quote.
    write(dir.path() / "dist/assets/b \"x\".mjs", "export {}\n");
    write(dir.path() / "dist/assets/c.css", "body{}");
    auto run = embed(dir);
    ASSERT_EQ(run.status, 0) << run.errors;
    for (const char* key : {R"("/index.html")", R"("/assets/a.js")", R"("/assets/b \"x\".mjs")",
                            R"("/assets/c.css")"})
        EXPECT_NE(run.table.find(key), std::string::npos) << key;
    // SHA-256 of the empty file; the stylesheet gets no hash.
    EXPECT_NE(run.table.find("\"'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='\""),
              std::string::npos);
    std::size_t hashes = 0;
    for (auto at = run.table.find("'sha256-"); at != std::string::npos;
         at = run.table.find("'sha256-", at + 1))
        ++hashes;
    // One hash each for a.js and b "x".mjs, so .mjs counts as a script and an empty script is
    // still hashed.
    EXPECT_EQ(hashes, 2u);
}

// Each case gets a fresh folder with a single file in it. The first has an index.html whose inline
// script is tagged in capitals, so the check must ignore case; the second has a script but no
// index.html.
TEST(EmbedAssets, RefusesPagesThePolicyWouldBreak) {
    struct Case {
        const char* file;
        const char* text;
        const char* error;
    } cases[] = {
        {"dist/index.html", "<head><SCRIPT>alert(1)</SCRIPT></head>",
         "/index.html has an inline script"},
        {"dist/assets/a.js", "", "has no index.html"},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        write(dir.path() / c.file, c.text);
        auto run = embed(dir);
        EXPECT_NE(run.status, 0) << c.file;
        EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
        // A refused run must leave no table behind, or a later build step could pick it up.
        EXPECT_FALSE(fs::exists(dir.path() / "table.cpp"));
    }
}

}  // namespace
}  // namespace kelmora
