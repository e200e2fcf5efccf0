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
    auto a = action(std::stoll(id));
    EXPECT_EQ(a.at("status"), "inbox");
    EXPECT_TRUE(a.at("energy_level").is_null());
    EXPECT_TRUE(a.at("focus_slot").is_null());
    EXPECT_EQ(a.at("focus_date"), "d");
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
    };
    for (const auto& c : cases) {
        sql("UPDATE actions SET sort_order = 0, time_estimate = NULL, notes = NULL");
        sql("UPDATE actions SET " + c.change + " WHERE id = " + bad);
        EXPECT_EQ(b.call("list_actions", "{}").error(), c.error) << c.change;
        EXPECT_EQ(b.call("get_action", "{\"id\":" + bad + "}").error(), c.error) << c.change;
    }
}

}  // namespace
}  // namespace kelmora
