/*
 * Compares the shell's asset table, content types, fallback page and content security policy with
 * the files that lie in ui/dist when the tests run. Expected keys, bodies and script hashes are
 * computed from disk, so changed bundle names need no edit here, but the directory must hold the
 * same build as the table. The policy test hashes the script files itself and looks for those
 * hashes in the policy text. The last test uses fixed policy strings and reads no files.
 */
#include "shell/web_assets.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "shell/app_config.hpp"
#include "support/fixture.hpp"

namespace kelmora {
namespace {

namespace fs = std::filesystem;
using shell::serve_asset;

const fs::path kDist = fs::path(KELMORA_SOURCE_DIR) / "ui" / "dist";

// Yields a hash source as a policy writes it, quotes included. The 32 digest bytes become 44
// base64 characters; with the 8 of 'sha256- and the closing quote that makes 53.
std::string sha256_source(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_sha256(), nullptr);
    // EVP_EncodeBlock also writes a terminating NUL that its return value leaves out, so 44
    // characters need 45 bytes of room. The resize then cuts the string to the returned length.
    std::string b64(64, '\0');
    b64.resize(static_cast<std::size_t>(EVP_EncodeBlock(
        reinterpret_cast<unsigned char*>(b64.data()), digest, static_cast<int>(n))));
    return "'sha256-" + b64 + "'";
}

// The built page's script bundle, as ui/dist holds it.
// Every script of the page: the entry bundle and the chunks of the routes.
std::vector<fs::path> script_paths() {
    std::vector<fs::path> out;
    for (const auto& f : fs::directory_iterator(kDist / "assets"))
        if (f.path().extension() == ".js")
            out.push_back(f.path());
    return out;
}

TEST(WebAssets, TableHoldsEveryBuiltFileDecompressedExactly) {
    std::size_t files = 0;
    for (const auto& f : fs::recursive_directory_iterator(kDist)) {
        if (!f.is_regular_file())
            continue;
        ++files;
        std::string key = "/" + fs::relative(f.path(), kDist).generic_string();
        auto served = serve_asset(key);
        // A file absent from the table would be answered with the document, so the key shows that
        // this very entry was found.
        EXPECT_EQ(served.key, key);
        EXPECT_EQ(served.body, testing::file_text(f.path())) << key;
    }
    // The loop proves that the files on disk are served; equal counts prove that the table holds
    // no entries beyond them.
    EXPECT_EQ(shell::web_assets().size(), files);
    ASSERT_GE(files, 3u);
}

TEST(WebAssets, ContentTypesByExtension) {
    struct Case {
        std::string path;
        std::string type;
        bool document;
    };
    std::vector<Case> cases = {{"/index.html", "text/html", true}};
    std::size_t scripts = 0, styles = 0;
    for (const auto& f : fs::directory_iterator(kDist / "assets")) {
        auto path = "/assets/" + f.path().filename().string();
        if (f.path().extension() == ".js") {
            cases.push_back({path, "text/javascript", false});
            // A query string must not change which asset, and so which type, is chosen.
            cases.push_back({path + "?v=2", "text/javascript", false});
            ++scripts;
        } else if (f.path().extension() == ".css") {
            cases.push_back({path, "text/css", false});
            ++styles;
        }
    }
    // Without these two checks a build lacking scripts or styles would pass with nothing but the
    // index case tested.
    ASSERT_GE(scripts, 1u);
    ASSERT_GE(styles, 1u);
    for (const auto& c : cases) {
        auto served = serve_asset(c.path);
        EXPECT_EQ(served.content_type, c.type) << c.path;
        EXPECT_EQ(served.is_document, c.document) << c.path;
    }
}

TEST(WebAssets, PathsWithoutAnAssetGetTheDocument) {
    const std::string document = testing::file_text(kDist / "index.html");
    // An unknown path gets the page itself, even when it looks like a script, and "/index" is not
    // completed to "/index.html".
    for (const char* path :
         {"/", "", "/projects", "/projects/", "/today?from=tray", "/projects/12#notes",
          "/assets/missing.js", "/index", "/../etc/passwd"}) {
        auto served = serve_asset(path);
        EXPECT_EQ(served.key, "/index.html") << path;
        EXPECT_TRUE(served.is_document) << path;
        EXPECT_EQ(served.content_type, "text/html") << path;
        EXPECT_EQ(served.body, document) << path;
    }
}

TEST(WebAssets, PolicyAdmitsEveryScriptByItsHashInScriptSrc) {
    std::vector<std::string> hashes;
    for (const auto& path : script_paths()) hashes.push_back(sha256_source(testing::file_text(path)));
    ASSERT_FALSE(hashes.empty());
    std::vector<std::string> listed(shell::web_script_hashes().begin(),
                                    shell::web_script_hashes().end());
    // Directory order is unspecified, so both lists are sorted; comparing them whole also catches
    // missing, surplus and repeated hashes.
    std::ranges::sort(hashes);
    std::ranges::sort(listed);
    EXPECT_EQ(listed, hashes);

    auto policy = shell::content_security_policy();
    std::string sources;
    // Joined in the table's own order, not the sorted one, because the policy is searched for the
    // hashes as one unbroken run.
    for (const auto& h : shell::web_script_hashes()) {
        ASSERT_EQ(h.size(), 53u);
        sources += " " + std::string(h);
    }
    EXPECT_NE(policy.find("; script-src 'self'" + sources + "; "), std::string::npos) << policy;
    // Nothing else of the configured policy changes.
    std::string configured(shell::configured_csp());
    std::string without_hashes = policy;
    // Cutting out that run, with its leading space, must give back the configured policy character
    // for character.
    without_hashes.erase(without_hashes.find(sources), sources.size());
    EXPECT_EQ(without_hashes, configured);
    EXPECT_TRUE(configured.starts_with("default-src 'self'; script-src 'self'; "));
}

// A source is appended to the directive whose whole name matches: script-src-elem is passed over
// for script-src. A source already listed is not repeated, a directive without sources gains its
// first, and an absent directive is not created.
TEST(WebAssets, SourcesGoIntoTheNamedDirectiveOnly) {
    constexpr std::string_view self[] = {"'self'"};
    struct Case {
        std::string_view policy, directive, expected;
    } cases[] = {
        {"default-src 'self'; connect-src ipc:", "connect-src",
         "default-src 'self'; connect-src ipc: 'self'"},
        {"connect-src 'self'; img-src data:", "connect-src", "connect-src 'self'; img-src data:"},
        {"script-src-elem x; script-src y", "script-src", "script-src-elem x; script-src y 'self'"},
        {"default-src 'self'", "script-src", "default-src 'self'"},
        {"script-src", "script-src", "script-src 'self'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::policy_with_sources(c.policy, c.directive, self), c.expected) << c.policy;
}

}  // namespace
}  // namespace kelmora
