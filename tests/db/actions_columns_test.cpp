// Reading stored action rows: lenient enumeration texts and lenient column types.
#include <algorithm>

#include <gtest/gtest.h>
#include <boost/json/serialize.hpp>

#include "../commands/actions_support.hpp"

namespace kelmora {
namespace {

using testing::ActionsTest;

TEST_F(ActionsTest, UnknownEnumerationTextsInColumnsReadAsDefaults) {
    // The level starts valid, so a null below shows that the stored text was refused and not that
    // the field was never set.
    auto id = std::to_string(create(R"({"title":"t","energy_level":"high"})"));
    sql("PRAGMA ignore_check_constraints = ON");
    // 'Done' and 'HIGH' differ from known texts in case alone, so the match is case-sensitive.
    // focus_date is free text: 'd' comes back as stored.
    sql("UPDATE actions SET status = 'Done', energy_level = 'HIGH', focus_slot = 'mit4', "
        "focus_date = 'd' "
        "WHERE id = " +
        id);
    // Both read paths must agree; at(0) relies on this being the only action in the database.
    for (const auto& a : {action(std::stoll(id)), ok("list_actions", "{}").at(0).as_object()}) {
        EXPECT_EQ(a.at("status"), "inbox");
        EXPECT_TRUE(a.at("energy_level").is_null());
        EXPECT_TRUE(a.at("focus_slot").is_null());
        EXPECT_EQ(a.at("focus_date"), "d");
    }
}

// The lists write their JSON straight from the rows; it is the same text, byte for byte, as the
// one of each action read on its own.
TEST_F(ActionsTest, ListsWriteTheSameTextAsSingleReads) {
    // The raw string leaves the escapes to the command's JSON parser, so the row holds a real
    // quote, backslash, control character and tab, which each writer has to escape again.
    auto parent = create(R"({"title":"quote \" back\\slash \u0001 tab\t 中文 ☃",)"
                         R"("notes":"line\nbreak","energy_level":"low","time_estimate":-5,)"
                         R"("due_date":"2024-05-01","scheduled_date":""})");
    create(R"({"title":"plain"})");
    auto child = create(R"({"title":"sub","parent_id":)" + std::to_string(parent) + "}");
    sql("PRAGMA ignore_check_constraints = ON");
    // Only the child gets these values, so the two subtask lists are what exercises them.
    sql("UPDATE actions SET energy_level = 'none', focus_slot = 'mit2', focus_date = "
        "'2024-05-02', waiting_for_person_id = NULL, sort_order = -2147483648 WHERE id = " +
        std::to_string(child));
    auto single = [&](std::int64_t id) {
        // The raw response text is kept, since parsing it would hide differences in spacing or
        // escapes.
        return b.call("get_action", "{\"id\":" + std::to_string(id) + "}").json;
    };
    // Each list beside the single reads of the ids it holds, in its order.
    auto same_as_single_reads = [&](const char* command, const std::string& args,
                                    std::size_t count) {
        auto r = b.call(command, args);
        ASSERT_TRUE(r.ok) << r;
        std::string expected = "[";
        auto listed = r.value();
        for (const auto& item : listed.as_array()) {
            // A length above 1 means an item already follows the bracket. An empty list adds
            // nothing and compares as "[]".
            if (expected.size() > 1)
                expected += ',';
            expected += single(item.at("id").as_int64());
        }
        EXPECT_EQ(r.json, expected + "]") << command;
        // Without the count, a list that wrongly came back empty would match its own empty
        // expectation.
        EXPECT_EQ(listed.as_array().size(), count) << command;
    };
    same_as_single_reads("list_actions", "{}", 2);
    same_as_single_reads("list_subtasks", "{\"parentId\":" + std::to_string(parent) + "}", 1);
    same_as_single_reads("list_all_subtasks", "{}", 1);
    same_as_single_reads("list_actions", R"({"filter":{"status":"done"}})", 0);
}

// A value of another type or range is read as SQLite's affinity would convert it, or as the
// field's empty value; the row stands in the list and in its single read, the same either way.
TEST_F(ActionsTest, OddColumnValuesReadLeniently) {
    create(R"({"title":"fine"})");
    auto bad = std::to_string(create(R"({"title":"bad"})"));
    // change is pasted into an UPDATE after SET. Integers beyond 32 bits are clamped, not cut:
    // 3000000000 cut to 32 bits would be -1294967296 and 1099511627776, which is 2^40, would be 0,
    // but the cases expect the nearest limit. Text without a number gives 0 for sort_order and
    // null for time_estimate.
    struct Case {
        std::string change;
        std::string field;
        std::string read;  // the field's JSON
    } cases[] = {
        {"sort_order = 3000000000", "sort_order", "2147483647"},
        {"sort_order = -1099511627776", "sort_order", "-2147483648"},
        {"sort_order = ' 12 '", "sort_order", "12"},
        {"sort_order = 'first'", "sort_order", "0"},
        {"time_estimate = 'an hour'", "time_estimate", "null"},
        {"time_estimate = '90'", "time_estimate", "90"},
        {"time_estimate = 1099511627776", "time_estimate", "2147483647"},
        {"time_estimate = 1.5", "time_estimate", "1"},
        {"time_estimate = '1e3'", "time_estimate", "1000"},
        {"time_estimate = '1e999'", "time_estimate", "2147483647"},
        {"title = x'4869'", "title", "\"Hi\""},
        {"title = 42", "title", "\"42\""},
        {"notes = x'00'", "notes", "\"\\u0000\""},
        {"project_id = 'none'", "project_id", "null"},
        {"created_at = 20240301", "created_at", "\"20240301\""},
        {"status = 7, focus_slot = x'00'", "status", "\"inbox\""},
    };
    sql("PRAGMA ignore_check_constraints = ON");
    // One case stores a project_id that names no project.
    sql("PRAGMA foreign_keys = OFF");
    for (const auto& c : cases) {
        // Clears what earlier cases changed, so that they do not add up. created_at is not reset,
        // so its changed value is still there in the last case.
        sql("UPDATE actions SET sort_order = 0, time_estimate = NULL, notes = NULL, focus_slot = "
            "NULL, title = 'bad', status = 'inbox', project_id = NULL WHERE id = " +
            bad);
        sql("UPDATE actions SET " + c.change + " WHERE id = " + bad);
        auto single = b.call("get_action", "{\"id\":" + bad + "}");
        ASSERT_TRUE(single.ok) << c.change << ": " << single;
        EXPECT_EQ(boost::json::serialize(single.value().at(c.field)), c.read) << c.change;
        auto list = b.call("list_actions", "{}");
        ASSERT_TRUE(list.ok) << c.change << ": " << list;
        auto listed = list.value().as_array();
        ASSERT_EQ(listed.size(), 2u) << c.change;
        auto row = std::find_if(listed.begin(), listed.end(), [&](const auto& a) {
            return a.at("id").as_int64() == std::stoll(bad);
        });
        ASSERT_NE(row, listed.end()) << c.change;
        // Boost.JSON objects keep their insertion order, so writing the parsed row again gives
        // text comparable with the single read, key order included.
        EXPECT_EQ(boost::json::serialize(*row), single.json) << c.change;
    }
    sql("PRAGMA foreign_keys = ON");
}

}  // namespace
}  // namespace kelmora
