// Subtasks, deletion with its cascade, batch creation and reordering through the dispatch table.
#include <gtest/gtest.h>

#include "actions_support.hpp"

namespace kelmora {
namespace {

using testing::ActionsTest;
using testing::ids;

// Gives the tail of a JSON object the caller leaves open: the comma before the field and the
// closing brace both come from here. `{"title":"1"` + under(7) becomes
// `{"title":"1","parent_id":7}`. The open part needs at least one field and no brace of its own,
// or the text is not valid JSON.
std::string under(std::int64_t parent) {
    return R"(,"parent_id":)" + std::to_string(parent) + "}";
}

// The answer is a pair, total first and done second. A dropped child counts in the total but not
// as done, so p with one done, one dropped and one plain child gives [3,1].
TEST_F(ActionsTest, CountSubtasksCountsDirectChildrenAndOnlyDoneAsDone) {
    auto p = create(R"({"title":"p"})");
    create(R"({"title":"1","status":"done")" + under(p));
    create(R"({"title":"2","status":"dropped")" + under(p));
    auto third = create(R"({"title":"3")" + under(p));
    // This done grandchild would turn p's answer into [4,2] if the count went below direct
    // children. It shows up only in the count for its own parent.
    create(R"({"title":"grandchild","status":"done")" + under(third));
    EXPECT_EQ(b.call("count_subtasks", "{\"parentId\":" + std::to_string(p) + "}").json, "[3,1]");
    EXPECT_EQ(b.call("count_subtasks", "{\"parentId\":" + std::to_string(third) + "}").json,
              "[1,1]");
    // A parent that does not exist is no error: it reads as a parent without children, for the
    // count as for the list.
    EXPECT_EQ(b.call("count_subtasks", R"({"parentId":999})").json, "[0,0]");
    EXPECT_EQ(b.call("list_subtasks", R"({"parentId":999})").json, "[]");
}

// The long lists are written straight from their rows; each element is the text the record's
// own writer gives (and so the page's generated Action), null columns and enumerations included.
TEST_F(ActionsTest, ListsWrittenFromRowsGiveTheRecordsOwnJson) {
    // The accented letter and the quotes in the notes make the comparison cover escaping, and the
    // filled fields cover columns that stay null in the child.
    auto p =
        create(R"({"title":"p","notes":"n\u00e9 \"q\"","energy_level":"high","time_estimate":5,)"
               R"("due_date":"2026-01-02"})");
    auto child = create(R"({"title":"c","status":"waiting")" + under(p));
    // The focus slot and its date are set by a command of their own, so that these columns hold
    // values too when the row is written.
    b.call("set_focus_slot",
           "{\"id\":" + std::to_string(p) + R"(,"input":{"slot":"mit2","date":"2026-01-01"}})");
    auto one = [&](std::int64_t id) {
        return b.call("get_action", "{\"id\":" + std::to_string(id) + "}").json;
    };
    // Compared as text, not as parsed values, so key order, escaping and the way nulls are written
    // must agree as well. The child is absent here, since the top-level list holds only rows
    // without a parent.
    EXPECT_EQ(b.call("list_actions", "{}").json, "[" + one(p) + "]");
    EXPECT_EQ(b.call("list_subtasks", "{\"parentId\":" + std::to_string(p) + "}").json,
              "[" + one(child) + "]");
    EXPECT_EQ(b.call("list_all_subtasks").json, "[" + one(child) + "]");
}

// Siblings go by sort_order first and, where that is equal, newest first. In the list of all
// subtasks the parent comes before both.
TEST_F(ActionsTest, SubtaskListsAreOrderedByParentThenListOrder) {
    auto p = create(R"({"title":"p"})");
    auto q = create(R"({"title":"q"})");
    auto q1 = create(R"({"title":"q1")" + under(q));
    auto p1 = create(R"({"title":"p1")" + under(p));
    auto p2 = create(R"({"title":"p2","status":"dropped")" + under(p));
    auto p3 = create(R"({"title":"p3")" + under(p));
    // Each row gets the day of its own id, so a later creation is a newer row. The pattern gives a
    // proper date only for ids of one digit, which the six rows made here stay within.
    sql("UPDATE actions SET created_at = '2024-01-0' || id || ' 00:00:00', sort_order = 0");
    // p3 is the newest of its siblings and would lead them on equal orders; the order of 1 alone
    // sends it to the end.
    sql("UPDATE actions SET sort_order = 1 WHERE title = 'p3'");
    EXPECT_EQ(ids(ok("list_subtasks", "{\"parentId\":" + std::to_string(p) + "}")),
              (std::vector<std::int64_t>{p2, p1, p3}));
    // q1 was created before p's children but comes last, because its parent q follows p. The
    // dropped p2 keeps its place, as the status plays no part in the order.
    EXPECT_EQ(ids(ok("list_all_subtasks", "{}")), (std::vector<std::int64_t>{p2, p1, p3, q1}));
}

TEST_F(ActionsTest, NewActionsAndSubtasksGoToTheEndOfTheirList) {
    // Both helpers ask the commands again on each call, so they show the list as it is at that
    // moment and not as it was when they were defined.
    auto top = [&] { return ids(ok("list_actions", "{}")); };
    auto subtasks = [&](std::int64_t parent) {
        return ids(ok("list_subtasks", "{\"parentId\":" + std::to_string(parent) + "}"));
    };
    auto a = create(R"({"title":"a"})");
    auto p1 = create(R"({"title":"p1")" + under(a));
    auto b2 = create(R"({"title":"b","status":"done"})");
    auto p2 = create(R"({"title":"p2")" + under(a));
    // Later creations are newer: with equal orders they would be listed first.
    sql("UPDATE actions SET created_at = '2024-01-0' || id || ' 00:00:00'");
    EXPECT_EQ(action(a).at("sort_order"), 0);
    EXPECT_EQ(action(p1).at("sort_order"), 0);  // the first of its own list
    // The done action is listed after the older one although it is newer, so its stored order must
    // be the greater one.
    EXPECT_EQ(top(), (std::vector<std::int64_t>{a, b2}));
    EXPECT_EQ(subtasks(a), (std::vector<std::int64_t>{p1, p2}));

    // After a reorder the next one still follows the last, whatever the statuses.
    ok("reorder_actions", R"({"items":[{"id":)" + std::to_string(b2) + R"(,"sort_order":-5}]})");
    // The reorder moved b to -5, which leaves a, at 0, as the last. The new action has to be
    // placed after the greatest order in the list, not after the row that was created or moved
    // last.
    auto c = create(R"({"title":"c","status":"ready"})");
    // One batch feeds two lists: d and e are top-level while p3 goes under a. Each has to land at
    // the end of its own list, whatever stands between them in the input.
    auto made =
        ok("batch_create_actions", R"({"inputs":[{"title":"d"},{"title":"p3","parent_id":)" +
                                       std::to_string(a) + R"(},{"title":"e"}]})");
    auto batch = ids(made);
    // Stops the test here if the count is wrong, since batch[0] to batch[2] are indexed below.
    ASSERT_EQ(batch.size(), 3u);
    EXPECT_EQ(top(), (std::vector<std::int64_t>{b2, a, c, batch[0], batch[2]}));
    EXPECT_EQ(subtasks(a), (std::vector<std::int64_t>{p1, p2, batch[1]}));

    // A list ending at the largest order the column holds gets no order beyond it.
    sql("UPDATE actions SET sort_order = 2147483600 WHERE id = " + std::to_string(batch[2]));
    // A full step of 1000 from 2147483600 would give 2147484600, which is 953 more than a signed
    // 32-bit integer holds.
    auto f = create(R"({"title":"f"})");
    EXPECT_LE(action(f).at("sort_order").as_int64(), 2147483647);
    EXPECT_EQ(top(), (std::vector<std::int64_t>{b2, a, c, batch[0], batch[2], f}));
}

// Where the next step would pass the 32-bit cap, the list is renumbered in its order first, so
// new actions keep coming last in the order they were made instead of piling up on the cap.
TEST_F(ActionsTest, AtTheCapOfTheOrderTheListIsRenumberedInItsOrder) {
    // `what` only labels a failure. The two flags choose which list is filled and whether the new
    // rows come from single calls or from one batch, and the four cases are their combinations.
    struct Case {
        const char* what;
        bool subtasks;
        bool in_batch;
    };
    const Case cases[] = {
        {"top-level, one by one", false, false},
        {"top-level, in a batch", false, true},
        {"subtasks, one by one", true, false},
        {"subtasks, in a batch", true, true},
    };
    for (const auto& c : cases) {
        // Clears the rows of the case before, so that the count of untouched rows at the end sees
        // only this case's four.
        sql("DELETE FROM actions");
        // The 0 is a mere filler: without subtasks neither lambda below reads the parent.
        auto parent = c.subtasks ? create(R"({"title":"parent"})") : 0;
        // Gives a complete object for the list under test; for subtasks the closing brace comes
        // from under().
        auto in_list = [&](const std::string& title) {
            return c.subtasks ? R"({"title":")" + title + "\"" + under(parent)
                              : R"({"title":")" + title + "\"}";
        };
        auto list = [&] {
            return c.subtasks
                       ? ids(ok("list_subtasks", "{\"parentId\":" + std::to_string(parent) + "}"))
                       : ids(ok("list_actions", "{}"));
        };
        // Another list whose numbers must stay as they are.
        auto other_parent = create(R"({"title":"other"})");
        // This child sits at the cap under a different parent. Renumbering must be limited to the
        // list that overflowed, so its number is checked again at the end.
        auto other_child = create(R"({"title":"child")" + under(other_parent));
        sql("UPDATE actions SET sort_order = 2147483647 WHERE id = " + std::to_string(other_child));
        // Old rows near the cap, two of them already piled up on it (the newer listed first).
        std::vector<std::int64_t> old;
        for (int i = 0; i < 4; ++i) old.push_back(create(in_list("old " + std::to_string(i))));
        // The last two rows share the cap, so their creation day decides between them: old[3] is
        // newer and is listed before old[2]. A renumbering by id would swap them, and the
        // comparison below would show it.
        const char* orders[] = {"-7", "2147480000", "2147483647", "2147483647"};
        // The old updated_at serves as a marker: a renumbering that touched the time would remove
        // it from the row.
        for (int i = 0; i < 4; ++i)
            sql(std::string("UPDATE actions SET updated_at = '2000-01-01 00:00:00', created_at = "
                            "'2024-01-0") +
                std::to_string(i + 1) + " 00:00:00', sort_order = " + orders[i] +
                " WHERE id = " + std::to_string(old[i]));
        // Taken from the command before anything overflows. For subtasks it is old 0, 1, 3, 2; for
        // the top level the row "other" is in it as well, at order 0 and so right after old 0 with
        // its -7.
        auto before = list();

        std::vector<std::int64_t> made;
        if (c.in_batch) {
            std::string inputs;
            for (int i = 0; i < 3; ++i)
                inputs += (i ? "," : "") + in_list("new " + std::to_string(i));
            made = ids(ok("batch_create_actions", R"({"inputs":[)" + inputs + "]}"));
        } else {
            for (int i = 0; i < 3; ++i) made.push_back(create(in_list("new " + std::to_string(i))));
        }
        auto expected = before;
        // The right answer is the former order unchanged, followed by the new rows in the order
        // they were made.
        expected.insert(expected.end(), made.begin(), made.end());
        EXPECT_EQ(list(), expected) << c.what;
        // The list's rows, in its order, at steps of 1000; their content and times untouched.
        std::vector<std::int64_t> numbers;
        for (auto id : expected) numbers.push_back(action(id).at("sort_order").as_int64());
        std::vector<std::int64_t> steps;
        // Numbering starts at 0: the seven subtasks end at 6000, and the eight top-level rows,
        // "other" included, at 7000.
        for (std::size_t i = 0; i < expected.size(); ++i) steps.push_back(1000 * std::int64_t(i));
        EXPECT_EQ(numbers, steps) << c.what;
        // The four old rows still carry the marker although their order was rewritten, so a
        // renumbering does not count as an update of the action.
        EXPECT_EQ(count("SELECT COUNT(*) FROM actions WHERE updated_at = '2000-01-01 00:00:00'"), 4)
            << c.what;
        EXPECT_EQ(action(other_child).at("sort_order"), 2147483647) << c.what;
    }
}

// Deleting the top of a three-level tree has to reach the grandchild, where nearly all the
// dependent rows are attached, while the unrelated action survives.
TEST_F(ActionsTest, DeleteRemovesTheSubtreeAndEverythingHangingOffIt) {
    auto p = create(R"({"title":"p"})");
    auto child = create(R"({"title":"c")" + under(p));
    auto grandchild = create(R"({"title":"g")" + under(child));
    auto other = create(R"({"title":"other"})");
    auto g = std::to_string(grandchild);
    sql("INSERT INTO blockers (action_id, blocker_type, description) VALUES (" + g +
        ", 'external', 'x')");
    // This blocker belongs to the surviving action and only points at the deleted child. It must
    // stay, with its pointer set to null.
    sql("INSERT INTO blockers (action_id, blocker_type, description, blocking_action_id) VALUES (" +
        std::to_string(other) + ", 'action', 'waits', " + std::to_string(child) + ")");
    sql("INSERT INTO action_references (action_id, ref_type, path) VALUES (" + g +
        ", 'url', 'http://x')");
    // The ids 50 and 60 are fixed by hand so that the image and the reminder log can refer to
    // their parent rows without looking the ids up.
    sql("INSERT INTO action_progress (id, action_id, content) VALUES (50, " + g + ", 'step')");
    sql("INSERT INTO progress_images (progress_id, file_name) VALUES (50, 'p.png')");
    sql("INSERT INTO action_notes_images (action_id, file_name) VALUES (" + g + ", 'n.png')");
    sql("INSERT INTO reminders (id, action_id, remind_at) VALUES (60, " + g +
        ", '2024-01-01 09:00')");
    sql("INSERT INTO reminder_logs (reminder_id, action_id, action_title) VALUES (60, " + g +
        ", 'g')");

    auto r = b.call("delete_action", "{\"id\":" + std::to_string(p) + "}");
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.json, "null");
    EXPECT_EQ(count("SELECT COUNT(*) FROM actions"), 1);
    for (const char* table : {"action_references", "action_progress", "progress_images",
                              "action_notes_images", "reminders", "reminder_logs"})
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
    // The survivor may keep its log entries; none may be left for the three deleted actions.
    EXPECT_EQ(count("SELECT COUNT(*) FROM action_logs WHERE action_id != " + std::to_string(other)),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM blockers"), 1);
    EXPECT_EQ(text("SELECT blocking_action_id FROM blockers"), "<null>");

    // An unknown id is no error.
    EXPECT_EQ(b.call("delete_action", R"({"id":12345})").json, "null");
}

TEST_F(ActionsTest, BatchCreateKeepsInputOrderAndIsAllOrNothing) {
    EXPECT_EQ(b.call("batch_create_actions", R"({"inputs":[]})").json, "[]");
    // The second input uses the array form, where position replaces the field name: the title
    // comes first and the status fifth.
    auto made =
        ok("batch_create_actions",
           R"({"inputs":[{"title":"one"},["two",null,null,null,"ready",null,null,null,null]]})");
    ASSERT_EQ(made.as_array().size(), 2u);
    EXPECT_EQ(made.at(0).at("title"), "one");
    EXPECT_EQ(made.at(1).at("status"), "ready");

    // The wrong parent stands in the middle, so "a" has been accepted before the failure and must
    // be undone. The next call has its fault in the last item, with two to undo.
    auto r = b.call("batch_create_actions",
                    R"({"inputs":[{"title":"a"},{"title":"b","parent_id":999},{"title":"c"}]})");
    EXPECT_EQ(r.error(), "Database error: FOREIGN KEY constraint failed");
    r = b.call("batch_create_actions",
               R"({"inputs":[{"title":"a"},{"title":"b"},{"title":"c","project_id":999}]})");
    EXPECT_EQ(r.error(), "Database error: FOREIGN KEY constraint failed");
    // Both counts are those of the first, successful batch: the refused ones left neither actions
    // nor log entries behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM actions"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM action_logs"), 2);

    r = b.call("batch_create_actions", R"({"inputs":{"title":"a"}})");
    EXPECT_EQ(r.error(),
              "invalid args `inputs` for command `batch_create_actions`: invalid type: map, "
              "expected a sequence");
}

TEST_F(ActionsTest, ReorderAppliesEveryItemOrNone) {
    auto a = create(R"({"title":"a"})");
    auto c = create(R"({"title":"c"})");
    // A known old time on both rows, so that a refreshed updated_at can be told apart.
    sql("UPDATE actions SET updated_at = '2000-01-01 00:00:00'");
    auto items = [&](const std::string& body) {
        return b.call("reorder_actions", "{\"items\":[" + body + "]}");
    };

    EXPECT_EQ(b.call("reorder_actions", R"({"items":[]})").json, "null");
    // Mixes what one call may hold: the object form, the [id, order] array form, an id that does
    // not exist, and the fields in reverse. The unknown id is passed over without an error, and c
    // gets 8 and then 9.
    auto r =
        items(R"({"id":)" + std::to_string(a) + R"(,"sort_order":-3},[)" + std::to_string(c) +
              R"(,8],{"id":999,"sort_order":1},{"sort_order":9,"id":)" + std::to_string(c) + "}");
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(action(a).at("sort_order"), -3);
    EXPECT_EQ(action(c).at("sort_order"), 9);  // the later item wins
    // A reorder asked for by the user does refresh updated_at, but it writes no 'updated' entry to
    // the log.
    EXPECT_NE(action(a).at("updated_at"), "2000-01-01 00:00:00");
    EXPECT_EQ(count("SELECT COUNT(*) FROM action_logs WHERE log_type = 'updated'"), 0);

    // A statement that fails part-way leaves every item unapplied.
    sql("CREATE TRIGGER refuse_order BEFORE UPDATE OF sort_order ON actions WHEN NEW.sort_order = "
        "99 "
        "BEGIN SELECT RAISE(ABORT, 'order refused'); END");
    // The first item is valid and would set a to 1. The trigger then aborts on the 99, and a must
    // still read -3 from the earlier call.
    r = items(R"({"id":)" + std::to_string(a) + R"(,"sort_order":1},{"id":)" + std::to_string(c) +
              R"(,"sort_order":99})");
    EXPECT_EQ(r.error(), "Database error: order refused");
    EXPECT_EQ(action(a).at("sort_order"), -3);
    // The connection is usable again afterwards: no transaction was left open.
    EXPECT_TRUE(items(R"({"id":)" + std::to_string(a) + R"(,"sort_order":2})").ok);
}

TEST_F(ActionsTest, ReorderItemDecodingErrors) {
    const std::string prefix = "invalid args `items` for command `reorder_actions`: ";
    // `items` is raw JSON put into the arguments as it stands, and `error` is the text after the
    // common prefix. With several faults the first is reported: the item with "1" and "x" is
    // refused for its id. An order must also fit 32 bits, so 3000000000 fails although it is a
    // whole number.
    struct Case {
        const char* items;
        std::string error;
    } cases[] = {
        {R"([{"sort_order":1}])", "missing field `id`"},
        {R"([{}])", "missing field `id`"},
        {R"([{"id":1}])", "missing field `sort_order`"},
        {R"([{"id":1,"sort_order":3000000000}])",
         "invalid value: integer `3000000000`, expected i32"},
        {R"([{"id":1,"sort_order":1.5}])", "invalid value: floating point `1.5`, expected i32"},
        {R"([{"id":1,"sort_order":"1"}])", "invalid type: string \"1\", expected i32"},
        {R"([{"id":"1","sort_order":"x"}])", "invalid type: string \"1\", expected i64"},
        {R"([[1]])", "invalid length 1, expected struct ReorderActionInput with 2 elements"},
        {R"([[1,2,3]])", "invalid length 3, expected fewer elements in array"},
        {R"([5])", "invalid type: integer `5`, expected struct ReorderActionInput"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(b.call("reorder_actions", std::string("{\"items\":") + c.items + "}").error(),
                  prefix + c.error)
            << c.items;
}

}  // namespace
}  // namespace kelmora
