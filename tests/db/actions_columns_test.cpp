// Reading stored action rows: lenient enumeration texts, strict column types.
#include <gtest/gtest.h>

#include "../commands/actions_support.hpp"

namespace kelmora {
namespace {

using testing::ActionsTest;

TEST_F(ActionsTest, UnknownEnumerationTextsInColumnsReadAsDefaults) {
    auto id = std::to_string(create(R"({"title":"t","energy_level":"high"})"));
    sql("PRAGMA ignore_check_constraints = ON");
    sql("UPDATE actions SET status = 'Done', energy_level = 'HIGH', focus_slot = 'mit4', "
        "focus_date = 'd' "
        "WHERE id = " +
        id);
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
    auto parent = create(R"({"title":"quote \" back\\slash \u0001 tab\t 中文 ☃",)"
                         R"("notes":"line\nbreak","energy_level":"low","time_estimate":-5,)"
                         R"("due_date":"2024-05-01","scheduled_date":""})");
    create(R"({"title":"plain"})");
    auto child = create(R"({"title":"sub","parent_id":)" + std::to_string(parent) + "}");
    sql("PRAGMA ignore_check_constraints = ON");
    sql("UPDATE actions SET energy_level = 'none', focus_slot = 'mit2', focus_date = "
        "'2024-05-02', waiting_for_person_id = NULL, sort_order = -2147483648 WHERE id = " +
        std::to_string(child));
    auto single = [&](std::int64_t id) {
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
            if (expected.size() > 1)
                expected += ',';
            expected += single(item.at("id").as_int64());
        }
        EXPECT_EQ(r.json, expected + "]") << command;
        EXPECT_EQ(listed.as_array().size(), count) << command;
    };
    same_as_single_reads("list_actions", "{}", 2);
    same_as_single_reads("list_subtasks", "{\"parentId\":" + std::to_string(parent) + "}", 1);
    same_as_single_reads("list_all_subtasks", "{}", 1);
    same_as_single_reads("list_actions", R"({"filter":{"status":"done"}})", 0);
}

TEST_F(ActionsTest, AnUnreadableColumnFailsTheWholeList) {
    create(R"({"title":"fine"})");
    auto bad = std::to_string(create(R"({"title":"bad"})"));
    struct Case {
        std::string change;
        std::string error;
    } cases[] = {
        {"sort_order = 3000000000", "Database error: Integer 3000000000 out of range at index 15"},
        {"time_estimate = 'soon'",
         "Database error: Invalid column type Text at index: 7, name: time_estimate"},
        {"time_estimate = 1.5",
         "Database error: Invalid column type Real at index: 7, name: time_estimate"},
        {"notes = x'00'", "Database error: Invalid column type Blob at index: 2, name: notes"},
        // The enumeration columns are read before the others.
        {"time_estimate = 'soon', focus_slot = x'00'",
         "Database error: Invalid column type Blob at index: 13, name: focus_slot"},
    };
    sql("PRAGMA ignore_check_constraints = ON");
    for (const auto& c : cases) {
        sql("UPDATE actions SET sort_order = 0, time_estimate = NULL, notes = NULL, focus_slot = "
            "NULL");
        sql("UPDATE actions SET " + c.change + " WHERE id = " + bad);
        EXPECT_EQ(b.call("list_actions", "{}").error(), c.error) << c.change;
        EXPECT_EQ(b.call("get_action", "{\"id\":" + bad + "}").error(), c.error) << c.change;
    }
}

}  // namespace
}  // namespace kelmora
