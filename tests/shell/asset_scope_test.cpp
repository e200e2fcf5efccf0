/*
 * Builds a real directory tree in a temporary folder and asks the asset resolver for
 * percent-encoded paths into it. The fixture puts one image under the data directory and one file
 * beside that directory, and tests add the links they need. Resolution must answer with the
 * canonical path of a regular file that lies under the data directory once links are followed, and
 * with an error otherwise. The last test checks the decoder alone.
 */
#include "shell/asset_scope.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "support/fixture.hpp"

namespace kelmora {
namespace {

namespace fs = std::filesystem;

class AssetScope : public ::testing::Test {
  protected:
    AssetScope() {
        fs::create_directories(data / "images");
        fs::create_directories(outside);
        write(data / "images" / "a b%.png");
        write(outside / "secret.png");
    }
    static void write(const fs::path& p) { std::ofstream(p) << "x"; }
    static std::string encode(const fs::path& p) {
        std::string out;
        // Read as unsigned char, since std::isalnum is undefined for negative values and a
        // sign-extended byte would print more than two hex digits.
        for (unsigned char c : p.string()) {
            if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
                out += static_cast<char>(c);
            } else {
                // Holds `%`, two hex digits and the terminator: a space becomes `%20`, a slash
                // `%2F`.
                char buf[4];
                std::snprintf(buf, sizeof buf, "%%%02X", c);
                out += buf;
            }
        }
        return out;
    }

    // Must stay declared first: `data` and `outside` are initialised from it, in declaration
    // order.
    testing::TempDir dir;
    fs::path data = dir.path() / "com.kelmora.app";
    fs::path outside = dir.path() / "desktop";
};

TEST_F(AssetScope, ServesRegularFilesUnderTheDataDirectory) {
    auto got = shell::resolve_asset_path(data, encode(data / "images" / "a b%.png"));
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, fs::canonical(data / "images" / "a b%.png"));
    EXPECT_EQ(shell::asset_content_type(*got), "image/png");
}

TEST_F(AssetScope, RefusesEverythingElse) {
    fs::create_symlink(outside / "secret.png", data / "images" / "link.png");
    fs::create_directory_symlink(outside, data / "dirlink");
    const std::string cases[] = {
        encode(outside / "secret.png"),           // outside
        encode(data / "images" / "link.png"),     // symlink pointing outside
        encode(data / "dirlink" / "secret.png"),  // through a linked folder
        encode(data / "images" / ".." / ".." / "desktop" / "secret.png"),  // climbing out
        encode(data / "images"),                                           // a folder
        encode(data),  // the data directory itself
        encode(data / "images" / "missing.png"),
        "images%2Fa%20b%25.png",                       // not absolute
        encode(data / "images") + "%2",                // malformed escape
        encode(data / "images" / "a b%.png") + "%00",  // NUL
    };
    for (const auto& c : cases) EXPECT_FALSE(shell::resolve_asset_path(data, c)) << c;
}

TEST_F(AssetScope, SymlinkInsideTheDataDirectoryIsFollowed) {
    fs::create_symlink(data / "images" / "a b%.png", data / "inner.png");
    auto got = shell::resolve_asset_path(data, encode(data / "inner.png"));
    ASSERT_TRUE(got) << got.error();
    // The name is the target's, not `inner.png`: the answer is the resolved path.
    EXPECT_EQ(got->filename(), "a b%.png");
}

TEST(PercentDecode, DecodesAndRejectsMalformedEscapes) {
    EXPECT_EQ(shell::percent_decode("%2Fhome%2fa%20b"), "/home/a b");
    EXPECT_EQ(shell::percent_decode("plain"), "plain");
    for (const char* bad : {"%", "%4", "%zz", "a%g1"})
        EXPECT_FALSE(shell::percent_decode(bad)) << bad;
}

}  // namespace
}  // namespace kelmora
