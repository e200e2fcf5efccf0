/*
 * Exercises the commands that store, delete, locate and look up project logos, with a fresh
 * Backend for each test. A source file is written to a temporary folder and uploaded, and the
 * answered name is then used against the logos folder under the backend's data directory, the
 * state these commands share. The tests look into that folder as well as at the replies, so a
 * refused upload must also leave no copy. The backend makes the folder on demand, and some checks
 * rest on whether it exists yet.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "support/fixture.hpp"
#include "util.hpp"

namespace kelmora {
namespace {

using testing::Backend;
using testing::TempDir;
namespace fs = std::filesystem;

// The first bytes of a PNG file: what makes a file a logo.
const std::string kPng = "\x89PNG\r\n\x1a\n";

// Binary mode keeps a newline as one byte, and the length comes from the std::string, so NUL bytes
// survive. The parent folder must exist beforehand, as the stream does not create it.
void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

testing::Reply upload(Backend& b, const fs::path& source) {
    return b.call_value("upload_project_logo", boost::json::object{{"filePath", source.string()}});
}

// Answers "image:<name>" and checks that the copy holds the source's bytes.
std::string uploaded_name(Backend& b, const fs::path& source) {
    auto r = upload(b, source);
    EXPECT_TRUE(r.ok) << source << ": " << r;
    // ASSERT_TRUE cannot be used in a function that returns a value, and EXPECT_TRUE does not
    // leave it, so a failed upload stops here with an empty name before value() is read.
    if (!r.ok)
        return {};
    std::string icon(r.value().as_string());
    EXPECT_TRUE(icon.starts_with("image:")) << icon;
    auto name = icon.substr(6);
    EXPECT_EQ(testing::file_text(b.data_dir() / "logos" / name), testing::file_text(source)) << name;
    return name;
}

// Matches a version 4 UUID: the third group starts with 4, the fourth with 8, 9, a or b. The one
// capture group is the extension and takes lower-case letters only.
const std::regex kUuidName(
    "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.([a-z]+)");

TEST(ProjectLogos, UploadCopiesUnderANewNameWithTheLowerCasedExtension) {
    Backend b;
    TempDir src;
    // A folder with a dot in its name: "dir.jpg/plain" must get png, the default for a file name
    // without an extension, and not jpg from the folder.
    fs::create_directories(src.path() / "dir.jpg");
    struct Case {
        const char* file;
        const char* ext;
    } cases[] = {
        {"logo.png", "png"},    {"LOGO.PNG", "png"},  {"a.b.JPeG", "jpeg"},
        {"icon.svg", "svg"},    {"pic.Webp", "webp"}, {"photo.jpg", "jpg"},
        {"noextension", "png"}, {".hidden", "png"},   {"dir.jpg/plain", "png"},
    };
    for (const auto& c : cases) {
        auto source = src.path() / c.file;
        // Every file here carries the PNG signature whatever it is called, so the expected
        // extension can come only from the name: icon.svg stays svg.
        write(source, cat(kPng, "<bytes of ", c.file, ">\n\x01\xff"));
        auto name = uploaded_name(b, source);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(name, m, kUuidName)) << name;
        EXPECT_EQ(m[1], c.ext) << c.file;
    }
    // The same file twice: two names, two files.
    auto first = uploaded_name(b, src.path() / "logo.png");
    auto second = uploaded_name(b, src.path() / "logo.png");
    EXPECT_NE(first, second);
    // Nine cases and the two extra uploads make eleven entries; a reused name would leave fewer.
    EXPECT_EQ(std::distance(fs::directory_iterator(b.data_dir() / "logos"), {}),
              std::size(cases) + 2);
}

TEST(ProjectLogos, UnsupportedFormatsCreateNothing) {
    Backend b;
    TempDir src;
    struct Case {
        const char* file;
        const char* error;
    } cases[] = {
        {"anim.gif", "Unsupported image format: gif"},
        {"ANIM.GIF", "Unsupported image format: gif"},
        {"trailing.", "Unsupported image format: "},
        {"archive.png.zip", "Unsupported image format: zip"},
        {"x.png.", "Unsupported image format: "},
    };
    // The part after the last dot decides, so archive.png.zip is refused as zip. A final dot gives
    // an empty extension and is refused, whereas a name with no dot at all is stored as png.
    for (const auto& c : cases) {
        write(src.path() / c.file, "GIF89a");
        auto r = upload(b, src.path() / c.file);
        EXPECT_FALSE(r.ok) << c.file;
        EXPECT_EQ(r.error(), c.error);
    }
    // The refusal comes before the folder is made; the failures in the next test leave it behind,
    // empty.
    EXPECT_FALSE(fs::exists(b.data_dir() / "logos"));
}

TEST(ProjectLogos, UploadFailuresLeaveNoFileBehind) {
    Backend b;
    TempDir src;
    auto r = upload(b, src.path() / "missing.png");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error(), "No such file or directory");
    fs::create_directories(src.path() / "folder.png");
    EXPECT_FALSE(upload(b, src.path() / "folder.png").ok);
    // A NUL would make the copy read a different file than was named.
    write(src.path() / "real.png", "x");
    // The explicit length 5 keeps the NUL, at which a plain C string would end. real.png exists,
    // so a path cut at the NUL would name a readable file although the full text ends in .svg.
    r = upload(b, (src.path() / "real.png").string() + std::string("\0.svg", 5));
    EXPECT_EQ(r.error(), "file name contained an unexpected NUL byte");

    // At least one of these uploads got far enough to make the folder, so its being empty shows
    // that no partial copy remained.
    EXPECT_TRUE(fs::is_directory(b.data_dir() / "logos"));
    EXPECT_TRUE(fs::is_empty(b.data_dir() / "logos"));
    EXPECT_EQ(b.call("upload_project_logo", "{}").error(),
              "invalid args `filePath` for command `upload_project_logo`: command "
              "upload_project_logo missing required key filePath");
}

TEST(ProjectLogos, DeleteRemovesOnlyTheNamedFile) {
    Backend b;
    TempDir src;
    write(src.path() / "a.png", kPng + "a");
    // Both copies come from one source and hold the same bytes, so only the name tells them apart.
    auto keep = uploaded_name(b, src.path() / "a.png");
    auto gone = uploaded_name(b, src.path() / "a.png");
    auto del = [&](const std::string& name) {
        return b.call_value("delete_project_logo", boost::json::object{{"fileName", name}});
    };

    auto r = del(gone);
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.json, "null");
    EXPECT_FALSE(fs::exists(b.data_dir() / "logos" / gone));
    EXPECT_EQ(del(gone).json, "null");  // already gone
    EXPECT_TRUE(fs::exists(b.data_dir() / "logos" / keep));

    // A folder is not a logo file: the removal fails and the folder stays.
    fs::create_directories(b.data_dir() / "logos" / "sub");
    r = del("sub");
    EXPECT_EQ(r.error(), "Is a directory");
    EXPECT_TRUE(fs::is_directory(b.data_dir() / "logos" / "sub"));
}

TEST(ProjectLogos, FileNamesMustBeBare) {
    Backend b;
    TempDir src;
    write(src.path() / "a.png", kPng + "a");
    auto name = uploaded_name(b, src.path() / "a.png");
    // Files one level up that a path-like name would reach.
    write(b.data_dir() / "victim", "v");
    // The empty name and the dot names would mean the logos folder or its parent. The backslash
    // and the drive-like prefix are refused whatever separator the platform uses, and the length 3
    // keeps the NUL in the last name.
    const std::string refused[] = {"",
                                   ".",
                                   "..",
                                   "../victim",
                                   "logos/" + name,
                                   "..\\victim",
                                   "c:victim",
                                   std::string("a\0b", 3)};
    for (const auto& bad : refused) {
        for (const char* command : {"delete_project_logo", "get_logo_path", "project_logo_exists"}) {
            auto r = b.call_value(command, boost::json::object{{"fileName", bad}});
            EXPECT_FALSE(r.ok) << command << " " << bad;
            EXPECT_TRUE(r.error().starts_with("Invalid input: ")) << r;
        }
    }
    EXPECT_EQ(testing::file_text(b.data_dir() / "victim"), "v");
    EXPECT_TRUE(fs::exists(b.data_dir() / "logos" / name));
}

TEST(ProjectLogos, LogoPathIsAnsweredAlsoForMissingFiles) {
    Backend b;
    for (const char* name : {"nothing-here.png", "x.svg"}) {
        auto r = b.call_value("get_logo_path", boost::json::object{{"fileName", name}});
        ASSERT_TRUE(r.ok) << r;
        EXPECT_EQ(r.value().as_string(), (b.data_dir() / "logos" / name).string());
    }
    // Resolving the path creates the folder the page will show the logo from.
    EXPECT_TRUE(fs::is_directory(b.data_dir() / "logos"));
}

TEST(ProjectLogos, ExistenceIsAnsweredForRegularFilesOnly) {
    Backend b;
    TempDir src;
    write(src.path() / "a.png", kPng + "a");
    auto name = uploaded_name(b, src.path() / "a.png");
    // A folder with an image extension: the answer has to depend on the kind of entry, not on its
    // name or mere existence.
    fs::create_directories(b.data_dir() / "logos" / "sub.png");
    auto exists = [&](const std::string& file) {
        return b.call_value("project_logo_exists", boost::json::object{{"fileName", file}});
    };
    struct Case {
        std::string file;
        const char* json;
    } cases[] = {{name, "true"}, {"nothing-here.png", "false"}, {"sub.png", "false"}};
    for (const auto& c : cases) {
        auto r = exists(c.file);
        ASSERT_TRUE(r.ok) << c.file << " " << r;
        EXPECT_EQ(r.json, c.json) << c.file;
    }
    ASSERT_TRUE(b.call_value("delete_project_logo", boost::json::object{{"fileName", name}}).ok);
    EXPECT_EQ(exists(name).json, "false");
}

TEST(ProjectLogos, LogoPathTextReplacesBytesThatAreNoUtf8) {
    TempDir root;
    // A Latin-1 folder name, then a cut-off three-byte sequence.
    auto data_dir = root.path() / "d\xe9j\xe0\xe2\x82-data";
    // Four bad bytes become three replacement characters: 0xe9 and 0xe0 give one each, the cut-off
    // pair 0xe2 0x82 a single one.
    Backend b(data_dir);
    auto r = b.call("get_logo_path", R"({"fileName":"l.png"})");
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.value().as_string(),
              (root.path() / "d\uFFFDj\uFFFD\uFFFD-data" / "logos" / "l.png").string());
}

TEST(ProjectLogos, OnlyRegularFilesWithAnImageSignatureAreCopied) {
    Backend b;
    TempDir src;
    // The names alone would pass in every case, even shadow, which has no extension and counts as
    // png. A refusal therefore comes from the content or from the kind of file.
    struct Case {
        const char* file;
        std::string content;  // empty: made below as something that is not a file
        bool accepted;
    } cases[] = {
        {"shadow", "root:$y$j9T$secret:19000:0:99999:7:::\n", false},
        {"secret.png", "password=hunter2\n", false},
        {"gif.png", "GIF89a\x01\x00", false},
        {"empty.png", "", false},
        {"text.svg", "just <b>text</b>, no drawing\n", false},
        {"fifo.png", "", false},
        {"folder.png", "", false},
        {"real.png", kPng + "rest", true},
        {"real.jpg", "\xFF\xD8\xFF\xE0rest", true},
        {"real.webp", std::string("RIFF\x10\x00\x00\x00WEBPVP8 ", 16), true},
        {"real.svg",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>", true},
    };
    // Without the pipe, the loop below would write an ordinary empty file under this name and the
    // case would say nothing about pipes.
    ASSERT_EQ(::mkfifo((src.path() / "fifo.png").c_str(), 0644), 0);
    fs::create_directories(src.path() / "folder.png");
    std::size_t copied = 0;
    for (const auto& c : cases) {
        auto path = src.path() / c.file;
        // The pipe and the folder exist already and are not written to; opening a FIFO for writing
        // would block until a reader comes. empty.png does not exist yet, so it becomes a regular
        // file of zero bytes.
        if (!fs::exists(path))
            write(path, c.content);
        auto r = upload(b, path);
        EXPECT_EQ(r.ok, c.accepted) << c.file << ": " << r;
        if (!c.accepted) {
            EXPECT_TRUE(r.error().starts_with("Unsupported image format: ")) << c.file << ": " << r;
        }
        copied += c.accepted;
    }
    EXPECT_EQ(
        static_cast<std::size_t>(std::distance(fs::directory_iterator(b.data_dir() / "logos"), {})),
        copied);
}

}  // namespace
}  // namespace kelmora
