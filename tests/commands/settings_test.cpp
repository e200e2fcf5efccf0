/*
 * Stores and reads single settings by key through the command names, with a new Backend for each
 * test. Values are written with set_setting or by SQL run directly on the database, then read back
 * with get_setting. Most checks compare the JSON text of the answer, where a missing row is the
 * bare word null and a stored text keeps its quotes. Refused calls are checked by their full error
 * text.
 */
#include <gtest/gtest.h>

#include "support/fixture.hpp"
#include "support/rows.hpp"

namespace kelmora {
namespace {

using testing::Backend;

TEST(Settings, UnknownKeyAnswersNull) {
    Backend b;
    auto r = b.call("get_setting", R"({"key":"notification_enabled"})");
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.json, "null");
}

TEST(Settings, StoresTextsExactlyAndReplacesRows) {
    Backend b;
    // The empty text must come back as a text and not as null, and the padding must survive. The
    // later values overwrite the same key, so each read has to give the newest one.
    for (const char* value : {"", "  padded  ", "first", "second"}) {
        boost::json::object args{{"key", "k"}, {"value", value}};
        ASSERT_TRUE(b.call_value("set_setting", args).ok);
        auto r = b.call("get_setting", R"({"key":"k"})");
        ASSERT_TRUE(r.ok) << r;
        EXPECT_EQ(r.value().as_string(), value);
    }
    // Keys are compared exactly.
    EXPECT_EQ(b.call("get_setting", R"({"key":"K"})").json, "null");
}

// A setting read once is kept in memory; every way its row can change on the connection is seen
// by the next read.
TEST(Settings, ReadsSeeEveryChangeOfTheRow) {
    Backend b;
    auto get = [&] { return b.call("get_setting", R"({"key":"k"})").json; };
    ASSERT_TRUE(b.call("set_setting", R"({"key":"k","value":"one"})").ok);
    EXPECT_EQ(get(), "\"one\"");
    struct Case {
        const char* sql;
        const char* seen;
    } cases[] = {
        {"UPDATE settings SET value = 'two' WHERE key = 'k'", "\"two\""},
        {"DELETE FROM settings WHERE key = 'k'", "null"},
        {"INSERT INTO settings (key, value) VALUES ('k', 'three')", "\"three\""},
        // A change undone leaves the committed value.
        {"BEGIN; UPDATE settings SET value = 'undone' WHERE key = 'k'; ROLLBACK", "\"three\""},
        {"DELETE FROM settings", "null"},
    };
    // The order matters: each statement works on the row the one before it left. The INSERT, for
    // example, needs the DELETE ahead of it.
    for (const auto& c : cases) {
        testing::run_sql(b, c.sql);
        EXPECT_EQ(get(), c.seen) << c.sql;
        // The second read may be answered from memory and must agree with the first, also when the
        // row is missing.
        EXPECT_EQ(get(), c.seen) << c.sql;
    }
}

TEST(Settings, DecodingErrors) {
    Backend b;
    struct Case {
        const char* command;
        const char* args;
        const char* error;
    } cases[] = {
        {"get_setting", "{}",
         "invalid args `key` for command `get_setting`: command get_setting missing required key "
         "key"},
        {"get_setting", R"({"key":null})",
         "invalid args `key` for command `get_setting`: invalid type: null, expected a string"},
        {"set_setting", R"({"key":"a","value":true})",
         "invalid args `value` for command `set_setting`: invalid type: boolean `true`, expected a "
         "string"},
        {"set_setting", R"({"key":5,"value":"x"})",
         "invalid args `key` for command `set_setting`: invalid type: integer `5`, expected a "
         "string"},
        {"get_setting", "[]",
         "invalid args `key` for command `get_setting`: command get_setting missing required key "
         "key"},
    };
    // An empty array counts as a missing key, with the same text as an empty object, while an
    // explicit null is a wrong type.
    for (const auto& c : cases) {
        auto r = b.call(c.command, c.args);
        EXPECT_FALSE(r.ok) << c.args;
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST(Settings, SchemaVersionKeyIsRefused) {
    Backend b;
    auto r = b.call("set_setting", R"({"key":"schema_version","value":"1"})");
    EXPECT_FALSE(r.ok);
    // The refusal comes back as invalid input, not as a database error.
    EXPECT_EQ(r.error(),
              "Invalid input: the key \"schema_version\" is reserved for the database schema");
    // The version row is untouched, so reading it still works.
    EXPECT_EQ(b.call("get_setting", R"({"key":"schema_version"})").json, "\"15\"");
}

}  // namespace
}  // namespace kelmora
