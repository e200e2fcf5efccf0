// The start-up sequence as far as the core goes.
#include <gtest/gtest.h>

#include <fstream>

#include "app.hpp"
#include "support/fixture.hpp"

namespace kelmora {
namespace {

TEST(Startup, FreshInstallCreatesTheDataDirectoryAndDatabaseOnly) {
    testing::TempDir root;
    auto data_dir = root.path() / "nested" / "com.kelmora.app";
    testing::LogCapture logs;
    testing::Backend b(data_dir);
    EXPECT_TRUE(std::filesystem::is_regular_file(data_dir / "kelmora.db"));
    EXPECT_FALSE(std::filesystem::exists(data_dir / "images"));
    EXPECT_FALSE(std::filesystem::exists(data_dir / "logos"));
    auto lines = logs.messages(kLibTarget);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Running in PRODUCTION mode");
    EXPECT_EQ(lines[1], "Database initialized at " + (data_dir / "kelmora.db").string());
    EXPECT_EQ(b.call("get_setting", R"({"key":"schema_version"})").json, "\"15\"");
}

TEST(Startup, UnusableDatabaseIsFatal) {
    testing::TempDir root;
    auto data_dir = root.path() / "com.kelmora.app";
    std::filesystem::create_directories(data_dir /
                                        "kelmora.db");  // a folder where the file should be
    try {
        testing::Backend b(data_dir);
        FAIL() << "start-up succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Failed to initialize database: ", 0), 0u)
            << e.what();
    }
}

TEST(Startup, DataDirectoryThatCannotBeCreatedIsFatal) {
    testing::TempDir root;
    std::ofstream(root.path() / "file") << "x";
    try {
        testing::Backend b(root.path() / "file" / "com.kelmora.app");
        FAIL() << "start-up succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Failed to create app data dir: ", 0), 0u)
            << e.what();
    }
}

}  // namespace
}  // namespace kelmora
