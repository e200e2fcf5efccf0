// Creating, listing, updating, deleting and reordering actions through the dispatch table.
#include <gtest/gtest.h>

#include "actions_support.hpp"

namespace kelmora {
namespace {

using testing::ActionsTest;
using testing::ids;

// Sends create, get, list and update commands as JSON text and checks the replies, the exact error
// texts and the stored rows. A call is decoded first and reaches the database only when its
// arguments fit, so errors begin with "invalid args" or "Database error:" depending on how far it
// came. Direct SQL supplies projects and sets stamps or sort orders to known values, which makes
// changes and ordering visible. The log table is checked next to the actions, since a create or a
// real update must leave a row there and a refused one must not.
TEST_F(ActionsTest, CreateWritesEveryKeyInFieldOrderAndALogRow) {
    auto r = b.call("create_action", R"({"input":{"title":"","focus_slot":"mit1"}})");
    ASSERT_TRUE(r.ok) << r;
    auto a = r.value().as_object();
    // The keys are collected into a vector so that their order is compared along with their names;
    // boost::json objects iterate in insertion order.
    std::vector<std::string> keys;
    for (const auto& kv : a) keys.emplace_back(kv.key());
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "id", "title", "notes", "project_id", "parent_id", "status", "energy_level",
                        "time_estimate", "due_date", "scheduled_date", "completed_at",
                        "waiting_for_person_id", "waiting_since", "focus_slot", "focus_date",
                        "sort_order", "created_at", "updated_at"}));
    // An empty title is accepted; only a missing or null one is refused, as the decoding cases
    // show.
    EXPECT_EQ(a.at("title"), "");
    EXPECT_EQ(a.at("status"), "inbox");
    EXPECT_TRUE(a.at("focus_slot").is_null());  // not a field of the input
    EXPECT_EQ(a.at("sort_order"), 0);
    // 19 characters is the length of a stamp such as 2024-01-01 00:00:00, without fractions or a
    // zone.
    EXPECT_EQ(a.at("created_at").as_string().size(), 19u);
    auto id = a.at("id").as_int64();
    EXPECT_EQ(text("SELECT log_type || ':' || new_value FROM action_logs WHERE action_id = " +
                   std::to_string(id)),
              "created:inbox");
}

TEST_F(ActionsTest, CreateTakesEveryGivenFieldAndLeavesDoneWithoutCompletion) {
    // The scheduled date is stored as plain text without a format check, so "any text" comes back
    // unchanged.
    auto id =
        create(R"({"title":"t","notes":"n","status":"done","energy_level":"low","time_estimate":30,
                        "due_date":"2024-05-01","scheduled_date":"any text"})");
    auto a = action(id);
    EXPECT_EQ(a.at("notes"), "n");
    EXPECT_EQ(a.at("status"), "done");
    // Creating an action as done does not stamp a completion. That happens when
    // change_action_status moves it to done.
    EXPECT_TRUE(a.at("completed_at").is_null());
    EXPECT_EQ(a.at("energy_level"), "low");
    EXPECT_EQ(a.at("time_estimate"), 30);
    EXPECT_EQ(a.at("due_date"), "2024-05-01");
    EXPECT_EQ(a.at("scheduled_date"), "any text");
    EXPECT_EQ(text("SELECT new_value FROM action_logs WHERE log_type = 'created'"), "done");
}

// The parent's project is only a default. A child of the action in project 7 gets 7, a child of
// one without a project stays without, and an explicit 3 wins over the parent's 7.
TEST_F(ActionsTest, SubtaskTakesItsParentsProjectUnlessOneIsGiven) {
    sql("INSERT INTO projects (id, name) VALUES (7, 'seven'), (3, 'three')");
    auto in_seven = create(R"({"title":"p","project_id":7})");
    auto no_project = create(R"({"title":"q"})");
    auto child = create(R"({"title":"c","parent_id":)" + std::to_string(in_seven) + "}");
    auto orphan = create(R"({"title":"c","parent_id":)" + std::to_string(no_project) + "}");
    auto given =
        create(R"({"title":"c","project_id":3,"parent_id":)" + std::to_string(in_seven) + "}");
    EXPECT_EQ(action(child).at("project_id"), 7);
    EXPECT_EQ(action(child).at("parent_id"), in_seven);
    EXPECT_TRUE(action(orphan).at("project_id").is_null());
    EXPECT_EQ(action(given).at("project_id"), 3);
}

// Both references are foreign keys. The log count matters as much as the action count: a refused
// create must not leave a 'created' row behind.
TEST_F(ActionsTest, CreateWithMissingProjectOrParentWritesNothing) {
    for (const char* input :
         {R"({"title":"x","project_id":99})", R"({"title":"x","parent_id":99})"}) {
        // Uses b.call because create would record the expected refusal as a test failure.
        auto r = b.call("create_action", std::string(R"({"input":)") + input + "}");
        EXPECT_EQ(r.error(), "Database error: FOREIGN KEY constraint failed") << input;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM actions"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM action_logs"), 0);
}

TEST_F(ActionsTest, DecodingErrors) {
    // Each case is one call with the exact error text it must give. The database is empty, so
    // cases that name id 1 and still get an "invalid args" error show that decoding comes before
    // any lookup. 3000000000 is a whole number but above 2147483647, the largest i32, and so gets
    // a different error from 30.5. In the array form, create needs all 9 elements and refuses 8,
    // while update takes 8 and refuses 9. Command names are case sensitive.
    struct Case {
        const char* command;
        const char* args;
        const char* error;
    } cases[] = {
        {"create_action", R"({"input":{}})",
         "invalid args `input` for command `create_action`: missing field `title`"},
        {"create_action", R"({"input":{"title":null}})",
         "invalid args `input` for command `create_action`: invalid type: null, expected a string"},
        {"create_action", R"({"input":{"title":"t","status":"Ready"}})",
         "invalid args `input` for command `create_action`: unknown variant `Ready`, expected one "
         "of "
         "`inbox`, `ready`, `doing`, `blocked`, `waiting`, `done`, `dropped`"},
        {"create_action", R"({"input":{"title":"t","time_estimate":30.5}})",
         "invalid args `input` for command `create_action`: invalid type: floating point `30.5`, "
         "expected i32"},
        {"create_action", R"({"input":{"title":"t","time_estimate":3000000000}})",
         "invalid args `input` for command `create_action`: invalid value: integer `3000000000`, "
         "expected i32"},
        {"create_action", R"({"input":["t",null,null,null,null,null,null,null]})",
         "invalid args `input` for command `create_action`: invalid length 8, expected struct "
         "CreateActionInput with 9 elements"},
        {"create_action", R"({"input":"t"})",
         "invalid args `input` for command `create_action`: invalid type: string \"t\", expected "
         "struct "
         "CreateActionInput"},
        {"get_action", "{}",
         "invalid args `id` for command `get_action`: command get_action missing required key id"},
        {"get_action", R"({"id":true})",
         "invalid args `id` for command `get_action`: invalid type: boolean `true`, expected i64"},
        {"update_action", R"({"id":1,"input":[null,null,null,null,null,null,null,null,null]})",
         "invalid args `input` for command `update_action`: invalid length 9, expected fewer "
         "elements in array"},
        {"set_focus_slot", R"({"id":1,"input":{"slot":"mit4","date":"2024-01-01"}})",
         "invalid args `input` for command `set_focus_slot`: unknown variant `mit4`, expected one "
         "of `mit1`, "
         "`mit2`, `mit3`"},
        {"set_focus_slot", R"({"id":1,"input":{"slot":"mit1"}})",
         "invalid args `input` for command `set_focus_slot`: missing field `date`"},
        {"change_action_status", R"({"id":1,"input":{"status":null}})",
         "invalid args `input` for command `change_action_status`: invalid type: null, expected "
         "string or map"},
        {"list_actions", R"({"filter":{"energy_level":"x","no_project":1}})",
         "invalid args `filter` for command `list_actions`: invalid type: integer `1`, expected a "
         "boolean"},
        {"get_action", R"({"id":1})", "Database error: Query returned no rows"},
        {"Get_action", R"({"id":1})", "Command Get_action not found"},
    };
    for (const auto& c : cases) {
        auto r = b.call(c.command, c.args);
        EXPECT_FALSE(r.ok) << c.args;
        EXPECT_EQ(r.error(), c.error) << c.args;
    }
}

TEST_F(ActionsTest, ArrayFormOfAnInputIsTheFieldsInOrder) {
    // All nine positions have to be filled, with null for a field that is not given. Counting from
    // zero, "ready" at 4 is the status, "high" at 5 the energy level and 5 at 6 the time estimate.
    auto r = b.call("create_action", R"({"input":["t","n",null,null,"ready","high",5,null,null]})");
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.value().at("status"), "ready");
    EXPECT_EQ(r.value().at("energy_level"), "high");
    EXPECT_EQ(r.value().at("time_estimate"), 5);
}

class ActionListTest : public ActionsTest {
  protected:
    // The second id is b2 because a member named b would hide the inherited backend.
    std::int64_t a, b2, c, d, child;
    // Builds four top-level actions and one child of a, with statuses and projects mixed so that
    // each filter picks a different subset. The created_at text is made by appending the id to
    // '2024-01-0', which gives a valid day only while ids have a single digit.
    void SetUp() override {
        sql("INSERT INTO projects (id, name) VALUES (7, 'seven')");
        a = create(R"({"title":"a","project_id":7,"status":"ready"})");
        b2 = create(R"({"title":"b","status":"done"})");
        c = create(R"({"title":"c","project_id":7,"status":"done"})");
        d = create(R"({"title":"d"})");
        child =
            create(R"({"title":"child","parent_id":)" + std::to_string(a) + R"(,"status":"done"})");
        // a distinct creation order under one sort order, and d first by sort order
        sql("UPDATE actions SET created_at = '2024-01-0' || id || ' 00:00:00', sort_order = 0");
        // This puts d ahead of the rest although it was created after a, b2 and c, so the test can
        // tell sort_order from creation order.
        sql("UPDATE actions SET sort_order = -1 WHERE title = 'd'");
        // Two actions get the same slot and date, which set_focus_slot would not allow. One is
        // top-level and the other a child, so a focus_date filter must give different results with
        // and without a parent.
        sql("UPDATE actions SET focus_slot = 'mit1', focus_date = '2024-05-01' WHERE title IN "
            "('b', 'child')");
    }
    // Keeps the order of the reply, so comparing the result checks the sorting as well as the
    // selection.
    std::vector<std::int64_t> list(const std::string& args) {
        return ids(ok("list_actions", args));
    }
};

// A missing filter, a null one, an empty object and an array of nulls all mean "no restriction",
// but subtasks are still left out unless a parent is named.
TEST_F(ActionListTest, WithoutParentOnlyTopLevelActionsInOrder) {
    // d has sort order -1 and comes first. The others share 0 and follow by creation day, newest
    // first: c on the 3rd, b2 on the 2nd, a on the 1st.
    std::vector<std::int64_t> top = {d, c, b2, a};  // sort_order, then newest first
    EXPECT_EQ(list("{}"), top);
    EXPECT_EQ(list(R"({"filter":null})"), top);
    EXPECT_EQ(list(R"({"filter":{}})"), top);
    // False does not mean "only actions with a project"; it acts as if the key were absent.
    EXPECT_EQ(list(R"({"filter":{"no_project":false}})"), top);
    EXPECT_EQ(list(R"({"filter":[null,null,null,null,null]})"), top);
}

// Conditions are joined with AND, so project_id 7 together with no_project gives an empty list and
// not an error. The focus date alone finds b2 but not the child that shares it; the child appears
// only when its parent is named.
TEST_F(ActionListTest, FiltersCombine) {
    auto p = std::to_string(a);
    struct Case {
        std::string filter;
        std::vector<std::int64_t> expected;
    } cases[] = {
        {R"({"status":"done"})", {c, b2}},
        {R"({"project_id":7})", {c, a}},
        {R"({"no_project":true})", {d, b2}},
        {R"({"status":"done","no_project":true})", {b2}},
        {R"({"project_id":7,"no_project":true})", {}},
        {R"({"focus_date":"2024-05-01"})", {b2}},
        {R"({"parent_id":)" + p + "}", {child}},
        {R"({"parent_id":)" + p + R"(,"status":"ready"})", {}},
        {R"({"parent_id":)" + p + R"(,"focus_date":"2024-05-01"})", {child}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(list(R"({"filter":)" + k.filter + "}"), k.expected) << k.filter;
}

TEST_F(ActionsTest, UpdateWritesOnlyGivenFieldsAndOneLogRow) {
    sql("INSERT INTO projects (id, name) VALUES (7, 'seven')");
    auto id = create(R"({"title":"t","notes":"n","due_date":"2024-01-01"})");
    // A fixed old stamp shows whether a call wrote to the row, however soon after creation it
    // runs.
    sql("UPDATE actions SET updated_at = '2000-01-01 00:00:00'");
    // The outer object is left open on purpose: each call appends its input and one closing brace,
    // which is why the pieces below end in two.
    auto path = "{\"id\":" + std::to_string(id) + ",\"input\":";

    // No field given (null counts as not given): nothing runs.
    auto same = ok("update_action", path + R"({"notes":null,"due_date":null,"unknown":1}})");
    EXPECT_EQ(same.at("updated_at"), "2000-01-01 00:00:00");
    EXPECT_EQ(same.at("notes"), "n");
    // An update without usable fields must not be logged either, or the history would show changes
    // that never happened.
    EXPECT_EQ(count("SELECT COUNT(*) FROM action_logs WHERE log_type = 'updated'"), 0);

    // Notes is left out here and must keep "n", while the empty due date counts as given and
    // replaces the stored one.
    auto changed = ok("update_action",
                      path +
                          R"({"title":"T","project_id":7,"energy_level":"medium","time_estimate":9,
                                           "due_date":"","scheduled_date":"s","sort_order":4}})");
    EXPECT_EQ(changed.at("title"), "T");
    EXPECT_EQ(changed.at("notes"), "n");
    EXPECT_EQ(changed.at("project_id"), 7);
    EXPECT_EQ(changed.at("energy_level"), "medium");
    EXPECT_EQ(changed.at("time_estimate"), 9);
    EXPECT_EQ(changed.at("due_date"), "");  // the empty text is stored, not NULL
    EXPECT_EQ(changed.at("scheduled_date"), "s");
    EXPECT_EQ(changed.at("sort_order"), 4);
    EXPECT_NE(changed.at("updated_at"), "2000-01-01 00:00:00");
    // Seven changed fields produce a single row, and it holds neither old nor new values: the log
    // records that an update happened, not what it changed.
    EXPECT_EQ(
        count(
            "SELECT COUNT(*) FROM action_logs WHERE log_type = 'updated' AND old_value IS NULL AND "
            "new_value IS NULL"),
        1);

    // A new sort order alone is enough to count as an update and be logged.
    ok("update_action", path + R"({"sort_order":5}})");
    EXPECT_EQ(count("SELECT COUNT(*) FROM action_logs WHERE log_type = 'updated'"), 2);
}

// In the object form the project has three states: an absent key keeps it, null removes it, and a
// number sets it. The other fields treat null like an absent key, so the project needs its own
// handling.
TEST_F(ActionsTest, UpdateTakesTheProjectAwayOnlyWhenNullIsSent) {
    sql("INSERT INTO projects (id, name) VALUES (7, 'seven')");
    auto id = create(R"({"title":"t","project_id":7})");
    auto path = "{\"id\":" + std::to_string(id) + ",\"input\":";

    EXPECT_EQ(ok("update_action", path + R"({"title":"kept"}})").at("project_id"), 7);
    auto cleared = ok("update_action", path + R"({"project_id":null}})");
    EXPECT_TRUE(cleared.at("project_id").is_null());
    // Checks that clearing the project did not undo the title from the call before.
    EXPECT_EQ(cleared.at("title"), "kept");
    EXPECT_EQ(count("SELECT COUNT(*) FROM actions WHERE project_id IS NULL"), 1);
    // One row comes from the title and one from the removal, so sending only a null project is a
    // real update.
    EXPECT_EQ(count("SELECT COUNT(*) FROM action_logs WHERE log_type = 'updated'"), 2);
    EXPECT_EQ(ok("update_action", path + R"({"project_id":7}})").at("project_id"), 7);
}

// The array form gives every field, so a null there means "not given" for the project too: a
// caller that sends nulls for the fields it leaves alone keeps the project.
TEST_F(ActionsTest, UpdateInTheArrayFormKeepsTheFieldsSentAsNull) {
    sql("INSERT INTO projects (id, name) VALUES (7, 'seven')");
    auto id = create(R"({"title":"t","notes":"n","project_id":7,"energy_level":"low",
                         "time_estimate":5,"due_date":"d","scheduled_date":"s"})");
    sql("UPDATE actions SET updated_at = '2000-01-01 00:00:00'");
    // The whole object is kept, including the aged updated_at, so the comparisons below catch a
    // write to any column.
    auto before = action(id);
    auto path = "{\"id\":" + std::to_string(id) + ",\"input\":";

    // Eight nulls amount to no change: the reply and the stored row both equal the earlier copy,
    // and nothing is logged.
    auto same = ok("update_action", path + "[null,null,null,null,null,null,null,null]}");
    EXPECT_EQ(same, before);
    EXPECT_EQ(action(id), before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM action_logs WHERE log_type = 'updated'"), 0);

    auto titled = ok("update_action", path + R"(["T",null,null,null,null,null,null,null]})");
    EXPECT_EQ(titled.at("title"), "T");
    EXPECT_EQ(titled.at("project_id"), 7);
    EXPECT_EQ(titled.at("notes"), "n");
    // The eighth and last position is the sort order. The seven nulls before it, the project among
    // them, leave their fields alone.
    EXPECT_EQ(
        ok("update_action", path + "[null,null,null,null,null,null,null,3]}").at("sort_order"), 3);
    EXPECT_EQ(action(id).at("project_id"), 7);
}

// The two inputs fail at different points. With nothing to write, the call goes on to read action
// 42 and finds no row. With a title, the UPDATE matches no row, which SQL does not treat as an
// error, and a title involves no foreign key; the refusal comes from the log row that would refer
// to the missing action.
TEST_F(ActionsTest, UpdateOfAnUnknownIdFailsAndChangesNothing) {
    EXPECT_EQ(b.call("update_action", R"({"id":42,"input":{}})").error(),
              "Database error: Query returned no rows");
    EXPECT_EQ(b.call("update_action", R"({"id":42,"input":{"title":"x"}})").error(),
              "Database error: FOREIGN KEY constraint failed");
    EXPECT_EQ(count("SELECT COUNT(*) FROM action_logs"), 0);
}

}  // namespace
}  // namespace kelmora
