// The start-up sequence as far as the core goes.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "app.hpp"
#include "backup/zip_tools.hpp"
#include "sqlite/connection.hpp"
#include "support/fixture.hpp"
#include "support/rows.hpp"

namespace kelmora {
namespace {

// Constructing Backend runs the whole start-up, here on a folder two levels deep of which neither
// level exists yet. The images and logos folders must still be absent afterwards, so code that
// reads them has to cope with their absence.
TEST(Startup, FreshInstallCreatesTheDataDirectoryAndDatabaseOnly) {
    testing::TempDir root;
    auto data_dir = root.path() / "nested" / "com.kelmora.app";
    // The capture has to stand before Backend is constructed, because the two lines checked below
    // are logged during construction.
    testing::LogCapture logs;
    testing::Backend b(data_dir);
    EXPECT_TRUE(std::filesystem::is_regular_file(data_dir / "kelmora.db"));
    EXPECT_FALSE(std::filesystem::exists(data_dir / "images"));
    EXPECT_FALSE(std::filesystem::exists(data_dir / "logos"));
    auto lines = logs.messages(kLibTarget);
    // An ASSERT, since the next lines index the list. More than two messages are allowed, but
    // these two must come first and in this order.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Running in PRODUCTION mode");
    EXPECT_EQ(lines[1], "Database initialized at " + (data_dir / "kelmora.db").string());
    // The reply is JSON text, so the stored value 15 comes back as a string with its quotes, four
    // characters in all.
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
        // rfind with start position 0 can match only at the very beginning, so a result of 0 means
        // "starts with". The rest of the message is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Failed to initialize database: ", 0), 0u)
            << e.what();
    }
}

TEST(Startup, DataDirectoryThatCannotBeCreatedIsFatal) {
    testing::TempDir root;
    // The temporary stream is closed at the end of this statement, so the file exists before
    // Backend starts. A regular file in the middle of a path makes creating folders below it fail.
    std::ofstream(root.path() / "file") << "x";
    try {
        testing::Backend b(root.path() / "file" / "com.kelmora.app");
        FAIL() << "start-up succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Failed to create app data dir: ", 0), 0u)
            << e.what();
    }
}

// The files of a database whose changes sit in its write-ahead log, taken while the program
// runs (the last connection's close would fold the log into the file): twenty titles.
struct LoggedDatabase {
    // The two belong together: the log only makes sense beside the database file it was written
    // for.
    testing::Bytes db, wal;
};

// The return value is built before the locals are destroyed, so both files are read while b still
// holds its connection. b is declared after root and so goes first, closing the database before
// its folder is removed.
LoggedDatabase logged_database() {
    testing::TempDir root;
    auto data = root.path() / "com.kelmora.app";
    testing::Backend b(data);
    for (int i = 0; i < 20; ++i) testing::add_action(b, "title " + std::to_string(i));
    return {testing::read_file_bytes(data / "kelmora.db"),
            testing::read_file_bytes(data / "kelmora.db-wal")};
}

TEST(Startup, ADamagedDatabaseFileStopsTheStartAndStaysAsItWas) {
    const auto logged = logged_database();
    // With an empty log the cases below would have no changes to lose and would prove nothing.
    ASSERT_FALSE(logged.wal.empty());
    {
        // The files as taken are whole: the titles are in the log.
        testing::TempDir root;
        auto data = root.path() / "com.kelmora.app";
        testing::write_file_bytes(data / "kelmora.db", logged.db);
        testing::write_file_bytes(data / "kelmora.db-wal", logged.wal);
        testing::Backend b(data);
        // Shows that the pair opens normally and yields all 20 rows, so the refusals below come
        // from the damage and not from how the files were taken.
        EXPECT_EQ(testing::query_value<std::int64_t>(b, "SELECT COUNT(*) FROM actions"), 20);
    }
    struct Case {
        std::string what;
        // No value and an empty value differ: nullopt writes no file, while empty Bytes writes a
        // file of zero length.
        std::optional<testing::Bytes> db;  // none: the file is missing
        std::optional<testing::Bytes> wal;
        std::string error;  // "{db}" stands for the database's path
    };
    // The text case fails on its first bytes. "SQLite for" is the harder one: its ten bytes agree
    // with the start of SQLite's 16-byte header "SQLite format 3" plus a zero byte, but the rest
    // is cut off, so comparing only the bytes present would accept it.
    const Case cases[] = {
        {"a missing file beside its log", std::nullopt, logged.wal,
         "The database {db} is missing while its log {db}-wal holds " +
             std::to_string(logged.wal.size()) + " bytes of changes; the log is left as it is"},
        {"an empty file beside its log", testing::Bytes{}, logged.wal,
         "The database {db} is empty while its log {db}-wal holds " +
             std::to_string(logged.wal.size()) + " bytes of changes; both are left as they are"},
        {"text in place of the database", testing::to_bytes("a note, not a database\n"), logged.wal,
         "The file {db} is not a database; it is left as it is"},
        {"a file cut inside the header", testing::to_bytes("SQLite for"), std::nullopt,
         "The file {db} is not a database; it is left as it is"},
    };
    for (const auto& c : cases) {
        testing::TempDir root;
        auto data = root.path() / "com.kelmora.app";
        auto db = data / "kelmora.db";
        if (c.db)
            testing::write_file_bytes(db, *c.db);
        else
            std::filesystem::create_directories(data);
        if (c.wal)
            testing::write_file_bytes(data / "kelmora.db-wal", *c.wal);
        std::string error = c.error;
        // One message can hold the mark twice: "{db} is missing while its log {db}-wal" needs two
        // rounds. The 4 is the length of "{db}", and the search ends because the path put in does
        // not contain the mark.
        for (auto at = error.find("{db}"); at != std::string::npos; at = error.find("{db}"))
            error.replace(at, 4, db.string());
        try {
            testing::Backend b(data);
            // Not FAIL, which would leave the test function: the remaining cases still run.
            ADD_FAILURE() << c.what << ": the start-up went on";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Failed to initialize database: " + error) << c.what;
        }
        // Compares byte for byte after the refused start. For the missing file it checks that
        // opening did not create a new database beside the old log.
        if (c.db)
            EXPECT_EQ(testing::read_file_bytes(db), *c.db) << c.what;
        else
            EXPECT_FALSE(std::filesystem::exists(db)) << c.what;
        if (c.wal) {
            EXPECT_EQ(testing::read_file_bytes(data / "kelmora.db-wal"), *c.wal) << c.what;
        }
        // SQLite keeps this index file beside a write-ahead log in use, so none may be left by a
        // start that was refused.
        EXPECT_FALSE(std::filesystem::exists(data / "kelmora.db-shm")) << c.what;
    }
}

TEST(Startup, AnEmptyFileWithoutALogStartsAsANewDatabase) {
    // A first start stopped before SQLite wrote the file's first page leaves it empty.
    for (bool empty_log : {false, true}) {
        testing::TempDir root;
        auto data = root.path() / "com.kelmora.app";
        testing::write_file_bytes(data / "kelmora.db", {});
        // The first round has no log at all, the second a log of zero bytes. Neither holds
        // changes, which is what separates them from the refused empty file above.
        if (empty_log)
            testing::write_file_bytes(data / "kelmora.db-wal", {});
        testing::Backend b(data);
        EXPECT_EQ(b.call("get_setting", R"({"key":"schema_version"})").json, "\"15\"");
    }
}

TEST(Startup, ALaterVersionsFileStartsUntouched) {
    // A later program may have another layout; this one runs nothing on it.
    struct Case {
        // The tables text is SQL added to the end of the batch that builds the settings table.
        std::string what, tables;
    };
    const Case cases[] = {
        {"only a settings table", ""},
        {"an actions table of another layout",
         "CREATE TABLE actions (id INTEGER PRIMARY KEY, name TEXT);"},
    };
    for (const auto& c : cases) {
        testing::TempDir root;
        auto data = root.path() / "com.kelmora.app";
        std::filesystem::create_directories(data);
        {
            // The inner block closes this connection before Backend opens the same file.
            auto conn = *sqlite::Connection::open(data / "kelmora.db", sqlite::Create::Yes);
            ASSERT_TRUE(conn.execute_batch(
                "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at "
                "TEXT);"
                "INSERT INTO settings (key, value) VALUES ('schema_version', '99');" +
                c.tables))
                << c.what;
        }
        try {
            testing::Backend b(data);
            EXPECT_EQ(b.call("get_setting", R"({"key":"schema_version"})").json, "\"99\"")
                << c.what;
            // SQLite's own index for the TEXT primary key has no SQL text, so the filter leaves it
            // out. A count of 0 therefore means that start-up created no index, which in the
            // second case could also name columns the actions table lacks.
            EXPECT_EQ(testing::query_value<std::int64_t>(
                          b,
                          "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                          "sql IS NOT NULL"),
                      0)
                << c.what;
        } catch (const std::runtime_error& e) {
            ADD_FAILURE() << c.what << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace kelmora
