// The data folder both restore suites start from: a setting and a few images, an archive of that
// state ("archived", images a and b, logo l), then a different current state ("current", image
// new, logo l).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "backup/config.hpp"
#include "backup/restore.hpp"
#include "support/fixture.hpp"
#include "zip_tools.hpp"

namespace kelmora::backup::testing_world {

namespace fs = std::filesystem;

inline std::string text_of(const fs::path& p) {
    auto b = testing::read_file_bytes(p);
    return std::string(b.begin(), b.end());
}

inline std::string setting(testing::Backend& b, const char* key) {
    auto r = b.call("get_setting", std::string(R"({"key":")") + key + "\"}");
    EXPECT_TRUE(r.ok) << r;
    return r.json;
}

// What the page learns of a restore that failed at this start: the reason, once; else null.
inline boost::json::value restore_failure(testing::Backend& b) {
    auto r = b.call("take_restore_failure");
    EXPECT_TRUE(r.ok) << r;
    return r.ok ? r.value() : boost::json::value();
}

class RestoreWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::Backend b(data);
        ASSERT_TRUE(b.call("set_setting", R"({"key":"k","value":"archived"})").ok);
        testing::write_file_bytes(data / "images" / "a.png", testing::to_bytes("image a"));
        testing::write_file_bytes(data / "images" / "sub" / "b.png", testing::to_bytes("image b"));
        testing::write_file_bytes(data / "logos" / "l.png", testing::to_bytes("logo"));
        auto made = b.call("create_backup_now");
        ASSERT_TRUE(made.ok) << made;
        archive = std::string(made.value().at("backupPath").as_string());
        // Data made after the archive.
        ASSERT_TRUE(b.call("set_setting", R"({"key":"k","value":"current"})").ok);
        fs::remove(data / "images" / "a.png");
        testing::write_file_bytes(data / "images" / "new.png", testing::to_bytes("new"));
    }

    void mark_pending(const fs::path& path) {
        PendingRestore marker{path.string(), "2025-01-01T00:00:00+00:00"};
        testing::write_file_bytes(data / "pending_restore.json",
                                  testing::to_bytes(pretty_json(marker)));
    }

    // What was made after the archive is all there, and no restore is left half done.
    void expect_current_data(testing::Backend& b) {
        EXPECT_EQ(setting(b, "k"), "\"current\"");
        EXPECT_FALSE(fs::exists(data / "images" / "a.png"));
        EXPECT_EQ(text_of(data / "images" / "new.png"), "new");
        EXPECT_EQ(text_of(data / "logos" / "l.png"), "logo");
        EXPECT_FALSE(fs::exists(data / "_restore_staging"));
    }

    testing::TempDir tmp;
    fs::path data = tmp.path() / "com.kelmora.app";
    fs::path archive;
};

}  // namespace kelmora::backup::testing_world
