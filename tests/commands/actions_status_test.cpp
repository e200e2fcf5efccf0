// Status changes, focus slots and carry-over through the dispatch table.
#include <set>

#include <gtest/gtest.h>

#include "actions_support.hpp"

namespace kelmora {
namespace {

using testing::ActionsTest;
namespace json = boost::json;

// Drives status changes, the return to the inbox, focus slots and carry-over as JSON commands,
// then compares the replies with rows read back through SQL. The fixtures prepare rows in SetUp,
// and small wrappers build the JSON text around an id. Success paths mostly go through ok, which
// records a failed call and carries on, while refusals go through b.call so that the error text
// can be compared. The rollback tests install a temp trigger that aborts one write inside a
// command; it has to be dropped before the same command can succeed again.
class StatusTest : public ActionsTest {
  protected:
    // The action that SetUp creates; change falls back to it when no other id is passed.
    std::int64_t id = 0;
    // The persons must exist before a test names them, because waiting_for_person_id is checked as
    // a foreign key. Ids 5 and 6 are valid; 99 is used below as one that is not.
    void SetUp() override {
        sql("INSERT INTO persons (id, name) VALUES (5, 'Ann'), (6, 'Bo')");
        id = create(R"({"title":"t"})");
    }
    // The input is pasted in as raw JSON, so a caller can pass an object or the array form. A
    // which of 0 stands for the fixture's own action, so 0 cannot be addressed as an id.
    json::object change(const std::string& input, std::int64_t which = 0) {
        auto v = ok("change_action_status",
                    "{\"id\":" + std::to_string(which ? which : id) + ",\"input\":" + input + "}");
        // A failed call has already been recorded by ok and arrives here as null. The empty object
        // returned for it makes the caller's next at() throw, so the test stops there.
        return v.is_object() ? v.as_object() : json::object();
    }
    // Marks the stamps as old so that a renewal shows.
    void age() {
        // The CASE keeps a NULL stamp NULL, so a test can still tell "never set" from "set
        // earlier". Comparing with the fixed text 'old' also avoids depending on the clock, since
        // two changes in quick succession could carry the same time.
        sql("UPDATE actions SET updated_at = 'old', completed_at = CASE WHEN completed_at IS NULL "
            "THEN NULL "
            "ELSE 'old' END, waiting_since = CASE WHEN waiting_since IS NULL THEN NULL ELSE 'old' "
            "END");
    }
};

TEST_F(StatusTest, EachStatusSetsOrKeepsTheCompletionAndWaitingColumns) {
    auto a = change(R"({"status":"waiting","waiting_for_person_id":5})");
    EXPECT_EQ(a.at("status"), "waiting");
    EXPECT_EQ(a.at("waiting_for_person_id"), 5);
    EXPECT_FALSE(a.at("waiting_since").is_null());
    EXPECT_TRUE(a.at("completed_at").is_null());

    age();
    // Leaving waiting keeps the person and waiting_since as a record: person 5 stays although 6 is
    // sent, and waiting_since is still 'old'. Only completed_at and updated_at get new values.
    a = change(
        R"({"status":"done","waiting_for_person_id":6})");  // the person is used only for waiting
    EXPECT_EQ(a.at("waiting_for_person_id"), 5);
    EXPECT_EQ(a.at("waiting_since"), "old");
    // as_string throws on null, so this line also demands that a completion was written at all.
    EXPECT_NE(a.at("completed_at").as_string(), "old");
    EXPECT_NE(a.at("updated_at"), "old");

    age();
    a = change(R"({"status":"done"})");  // done again renews the completion
    EXPECT_NE(a.at("completed_at"), "old");

    age();
    // Going back to waiting rewrites both waiting columns from this input. With no person given,
    // the stored 5 becomes null instead of being carried over, while waiting_since is renewed.
    a = change(R"({"status":"waiting"})");  // keeps the completion, no person
    EXPECT_EQ(a.at("completed_at"), "old");
    EXPECT_TRUE(a.at("waiting_for_person_id").is_null());
    EXPECT_NE(a.at("waiting_since"), "old");

    // These statuses clear what waiting and done leave behind. Each round first fills the three
    // columns again: waiting sets the person and waiting_since, then done adds completed_at
    // without touching them. The nulls checked below can therefore come only from the status under
    // test.
    for (const char* status : {"inbox", "ready", "doing", "blocked", "dropped"}) {
        change(R"({"status":"waiting","waiting_for_person_id":6})");
        change(R"({"status":"done"})");
        a = change(std::string(R"({"status":")") + status + "\"}");
        EXPECT_EQ(a.at("status"), status);
        EXPECT_TRUE(a.at("completed_at").is_null()) << status;
        EXPECT_TRUE(a.at("waiting_for_person_id").is_null()) << status;
        EXPECT_TRUE(a.at("waiting_since").is_null()) << status;
    }
}

TEST_F(StatusTest, EveryChangeWritesALogRowAndKeepsTheFocusSlot) {
    ok("set_focus_slot",
       "{\"id\":" + std::to_string(id) + R"(,"input":{"slot":"mit2","date":"2024-05-01"}})");
    change(R"({"status":"ready"})");
    change(R"({"status":"ready"})");
    // The array form gives the fields by position, status first and the waiting person second.
    auto a = change(R"(["done",null])");
    EXPECT_EQ(a.at("focus_slot"), "mit2");
    EXPECT_EQ(a.at("focus_date"), "2024-05-01");
    // The inner ORDER BY feeds the rows to group_concat in the order they were written. The middle
    // entry, ready>ready, shows that setting the status an action already has is logged as well.
    EXPECT_EQ(text("SELECT group_concat(old_value || '>' || new_value, ' ') FROM (SELECT * FROM "
                   "action_logs "
                   "WHERE log_type = 'status_changed' ORDER BY id)"),
              "inbox>ready ready>ready ready>done");
}

// The reminders of the child and of the unrelated action act as controls: a switch-off that
// reached beyond the changed action would lower their counts.
TEST_F(StatusTest, DoneAndDroppedSwitchOffOnlyThisActionsReminders) {
    auto child = create(R"({"title":"c","parent_id":)" + std::to_string(id) + "}");
    auto other = create(R"({"title":"o"})");
    // The fixture's action is listed twice and so gets two reminders, which shows that a
    // switch-off reaches more than one row. The insert leaves is_active to its default, and the
    // count of 2 after blocked relies on that default being 1.
    for (auto owner : {id, id, child, other})
        sql("INSERT INTO reminders (action_id, remind_at) VALUES (" + std::to_string(owner) +
            ", '2030-01-01 09:00')");
    auto active = [&](std::int64_t owner) {
        return count("SELECT COUNT(*) FROM reminders WHERE is_active = 1 AND action_id = " +
                     std::to_string(owner));
    };
    change(R"({"status":"blocked"})");
    EXPECT_EQ(active(id), 2);
    change(R"({"status":"dropped"})");
    EXPECT_EQ(active(id), 0);
    // The child keeps its reminder although its parent was dropped; the switch-off does not go
    // down to subtasks.
    EXPECT_EQ(active(child), 1);
    change(R"({"status":"ready"})");
    EXPECT_EQ(active(id), 0);  // never switched back on
    change(R"({"status":"done"})", other);
    EXPECT_EQ(active(other), 0);
}

TEST_F(StatusTest, FailedChangesWriteNothing) {
    // The id is well formed, so the call passes decoding and fails only when the row is looked up.
    EXPECT_EQ(b.call("change_action_status", R"({"id":999,"input":{"status":"done"}})").error(),
              "Database error: Query returned no rows");
    // Person 99 does not exist, so the status change breaks the foreign key. The status and the
    // log are read back afterwards to show that neither kept a trace of the attempt.
    auto r = b.call("change_action_status",
                    "{\"id\":" + std::to_string(id) +
                        R"(,"input":{"status":"waiting","waiting_for_person_id":99}})");
    EXPECT_EQ(r.error(), "Database error: FOREIGN KEY constraint failed");
    EXPECT_EQ(action(id).at("status"), "inbox");
    EXPECT_EQ(count("SELECT COUNT(*) FROM action_logs WHERE log_type = 'status_changed'"), 0);
}

// The status, its log row and the reminder switch-off must stand or fall together. Otherwise an
// action could be done while its reminders still fire.
TEST_F(StatusTest, FailedReminderSwitchOffChangesNothing) {
    sql("INSERT INTO reminders (action_id, remind_at) VALUES (" + std::to_string(id) +
        ", '2030-01-01 09:00')");
    // RAISE(ABORT) undoes only the statement it interrupts, so writes the command made earlier
    // disappear only if the whole command is rolled back. A temp trigger is visible just to the
    // connection that created it; the test works because sql and the command share one.
    sql("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON reminders "
        "BEGIN SELECT RAISE(ABORT, 'switch-off refused'); END");
    auto r = b.call("change_action_status",
                    "{\"id\":" + std::to_string(id) + R"(,"input":{"status":"done"}})");
    EXPECT_EQ(r.error(), "Database error: switch-off refused");
    EXPECT_EQ(action(id).at("status"), "inbox");
    EXPECT_EQ(count("SELECT COUNT(*) FROM action_logs WHERE log_type = 'status_changed'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM reminders WHERE is_active = 1"), 1);
    // Nothing was left open: the next change goes through.
    sql("DROP TRIGGER temp.refuse");
    change(R"({"status":"done"})");
    EXPECT_EQ(action(id).at("status"), "done");
    EXPECT_EQ(count("SELECT COUNT(*) FROM reminders WHERE is_active = 1"), 0);
}

class ReturnToInboxTest : public ActionsTest {
  protected:
    std::int64_t project = 0;
    void SetUp() override {
        sql("INSERT INTO projects (id, name) VALUES (7, 'P')");
        project = 7;
    }
    // Hands back the raw reply rather than going through ok, so the failure tests can read the
    // error without a recorded test failure.
    testing::Reply back(std::int64_t which) {
        return b.call("return_action_to_inbox", "{\"id\":" + std::to_string(which) + "}");
    }
    // Lists an action's log rows as type:value in the order written, leaving out the row from its
    // creation. IFNULL matters because joining a NULL gives NULL, which group_concat skips; with
    // it, a row without a new value still shows, as in "updated:". When no row is left,
    // group_concat yields NULL and text turns that into "<null>".
    std::string logs(std::int64_t which) {
        return text(
            "SELECT group_concat(log_type || ':' || IFNULL(new_value, ''), ' ') FROM (SELECT "
            "* FROM action_logs WHERE log_type != 'created' AND action_id = " +
            std::to_string(which) + " ORDER BY id)");
    }
};

TEST_F(ReturnToInboxTest, ATopLevelActionLeavesItsProjectWithTheStatusChange) {
    struct Case {
        const char* name;
        const char* input;
        bool keeps_project;
        // Expected output of logs(). The move out of a project adds an "updated:" entry after the
        // status entry; with no project to leave, the status entry stands alone.
        const char* logs;
    } cases[] = {
        {"with a project", R"({"title":"a","project_id":7,"status":"done"})", false,
         "status_changed:inbox updated:"},
        {"without a project", R"({"title":"b","status":"waiting"})", false, "status_changed:inbox"},
    };
    for (const auto& c : cases) {
        auto id = create(c.input);
        auto r = back(id);
        ASSERT_TRUE(r.ok) << c.name << ": " << r;
        auto v = r.value().as_object();
        EXPECT_EQ(v.at("status"), "inbox") << c.name;
        EXPECT_TRUE(v.at("project_id").is_null()) << c.name;
        EXPECT_TRUE(v.at("completed_at").is_null()) << c.name;
        // Compares the whole object with a fresh get_action, so a reply built before the last
        // write would show up as a difference.
        EXPECT_EQ(json::value(v), json::value(action(id)))
            << c.name << ": the answer is the stored row";
        EXPECT_EQ(logs(id), c.logs) << c.name;
    }
}

// The child is created without a project and takes 7 from its parent. Returning it changes only
// the status, so the log has no "updated:" entry.
TEST_F(ReturnToInboxTest, ASubtaskKeepsItsParentsProject) {
    auto parent = create(R"({"title":"p","project_id":7,"status":"ready"})");
    auto child =
        create(R"({"title":"c","status":"ready","parent_id":)" + std::to_string(parent) + "}");
    auto r = back(child);
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.value().at("status"), "inbox");
    EXPECT_EQ(r.value().at("project_id"), project);
    EXPECT_EQ(logs(child), "status_changed:inbox");
}

// The return consists of several writes, and each case aborts a different one. Whichever fails,
// the status, project, updated_at and log must read as before the call.
TEST_F(ReturnToInboxTest, AFailureOfEitherWriteLeavesTheActionAsItWas) {
    auto id = create(R"({"title":"a","project_id":7,"status":"ready"})");
    sql("UPDATE actions SET updated_at = 'old'");
    // An UPDATE OF trigger fires when its column is named in the SET list. The third case lets the
    // status_changed log row through and refuses the 'updated' row after it, so the first log row
    // has to be rolled back too.
    struct Case {
        const char* name;
        const char* trigger;
        const char* error;
    } cases[] = {
        {"the project write",
         "BEFORE UPDATE OF project_id ON actions BEGIN SELECT RAISE(ABORT, 'no move'); END",
         "Database error: no move"},
        {"the status write",
         "BEFORE UPDATE OF status ON actions BEGIN SELECT RAISE(ABORT, 'no status'); END",
         "Database error: no status"},
        {"the second log row",
         "BEFORE INSERT ON action_logs WHEN NEW.log_type = 'updated' BEGIN SELECT RAISE(ABORT, 'no "
         "log'); END",
         "Database error: no log"},
    };
    // The cases share one action, so each must leave it untouched for the next to start from the
    // same state. The trigger name is reused as well, hence the DROP inside the loop.
    for (const auto& c : cases) {
        sql(std::string("CREATE TEMP TRIGGER refuse ") + c.trigger);
        EXPECT_EQ(back(id).error(), c.error) << c.name;
        sql("DROP TRIGGER temp.refuse");
        auto a = action(id);
        EXPECT_EQ(a.at("status"), "ready") << c.name;
        EXPECT_EQ(a.at("project_id"), project) << c.name;
        EXPECT_EQ(a.at("updated_at"), "old") << c.name;
        // "<null>" means that no log row besides the one from creation is left.
        EXPECT_EQ(logs(id), "<null>") << c.name;
    }
    // Nothing was left open: the move goes through once allowed.
    ASSERT_TRUE(back(id).ok);
    EXPECT_TRUE(action(id).at("project_id").is_null());
}

TEST_F(ReturnToInboxTest, AMissingActionIsRefused) {
    EXPECT_EQ(back(999).error(), "Database error: Query returned no rows");
    EXPECT_EQ(b.call("return_action_to_inbox", "{}").error(),
              "invalid args `id` for command `return_action_to_inbox`: command "
              "return_action_to_inbox missing required key id");
    // This fixture creates no action, so even rows of type 'created' are absent and the whole
    // table can be counted.
    EXPECT_EQ(count("SELECT COUNT(*) FROM action_logs"), 0);
}

class FocusTest : public ActionsTest {
  protected:
    // The second id is called b2 because a member named b would hide the inherited backend that
    // set calls through.
    std::int64_t a = 0, b2 = 0;
    void SetUp() override {
        a = create(R"({"title":"a"})");
        b2 = create(R"({"title":"b"})");
    }
    testing::Reply set(std::int64_t which, const char* slot, const char* date) {
        return b.call("set_focus_slot", "{\"id\":" + std::to_string(which) +
                                            R"(,"input":{"slot":")" + slot + R"(","date":")" +
                                            date + "\"}}");
    }
    // Gives "mit1@2024-05-01" for a held slot and "-" when slot and date are both null. "?" marks
    // a date left behind without a slot, so a half-finished release cannot pass for a free action.
    std::string slot_of(std::int64_t which) {
        auto act = action(which);
        if (act.at("focus_slot").is_null())
            return act.at("focus_date").is_null() ? "-" : "?";
        return std::string(act.at("focus_slot").as_string()) + "@" +
               std::string(act.at("focus_date").as_string());
    }
};

TEST_F(FocusTest, ASlotIsHeldByOneActionPerDate) {
    ASSERT_TRUE(set(b2, "mit1", "2024-05-01").ok);
    ASSERT_TRUE(set(a, "mit1", "2024-05-02").ok);
    EXPECT_EQ(slot_of(b2), "mit1@2024-05-01");  // another date: both keep it
    // The slot is taken over instead of refused: b2 loses its slot and date once a claims the same
    // pair.
    ASSERT_TRUE(set(a, "mit1", "2024-05-01").ok);
    EXPECT_EQ(slot_of(a), "mit1@2024-05-01");
    EXPECT_EQ(slot_of(b2), "-");
    ASSERT_TRUE(set(a, "mit3", "2024-05-01").ok);  // a second slot replaces the first
    EXPECT_EQ(slot_of(a), "mit3@2024-05-01");

    // Setting the slot an action already holds still counts as a write and renews updated_at, and
    // the action must not evict itself.
    sql("UPDATE actions SET updated_at = 'old'");
    auto again = set(a, "mit3", "2024-05-01");
    EXPECT_NE(again.value().at("updated_at"), "old");
    EXPECT_EQ(slot_of(a), "mit3@2024-05-01");
}

// Taking a slot releases its former holder, so a call that fails on a missing target must not
// leave that release behind.
TEST_F(FocusTest, AFailedCallForAMissingActionLeavesOtherSlotsAlone) {
    ASSERT_TRUE(set(b2, "mit1", "2024-05-01").ok);
    EXPECT_EQ(set(999, "mit1", "2024-05-01").error(), "Database error: Query returned no rows");
    EXPECT_EQ(slot_of(b2), "mit1@2024-05-01");
}

TEST_F(FocusTest, ClearReleasesTheSlot) {
    ASSERT_TRUE(set(a, "mit2", "2024-05-01").ok);
    auto r = b.call("clear_focus_slot", "{\"id\":" + std::to_string(a) + "}");
    ASSERT_TRUE(r.ok) << r;
    EXPECT_TRUE(r.value().at("focus_slot").is_null());
    EXPECT_EQ(slot_of(a), "-");
    EXPECT_EQ(b.call("clear_focus_slot", R"({"id":999})").error(),
              "Database error: Query returned no rows");
    // Neither setting nor clearing a slot writes a log row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM action_logs WHERE log_type != 'created'"), 0);
}

// Carry-over brings unfinished actions with an earlier date to today, unless their slot was
// already held today. A and B both end up on mit1 for the same date, so the one-holder rule of
// set_focus_slot does not apply here.
TEST_F(ActionsTest, CarryOverMovesUnfinishedActionsToFreeSlots) {
    struct Row {
        const char* title;
        const char* slot;
        const char* date;
        const char* status;
    } rows[] = {
        {"A", "mit1", "2024-05-01", "ready"},    // moves
        {"B", "mit1", "2024-05-02", "doing"},    // moves too, sharing mit1 with A
        {"C", "mit2", "2024-05-03", "ready"},    // already there
        {"D", "mit2", "2024-05-02", "ready"},    // its slot is taken today: stays
        {"E", "mit3", "2024-05-01", "done"},     // finished: stays
        {"F", "mit3", "2024-05-04", "ready"},    // later date: stays
        {"G", "mit3", "2024-05-03", "done"},     // there already, returned though done
        {"H", "mit3", "2024-04-01", "dropped"},  // finished: stays
    };
    for (const auto& r : rows) {
        auto id =
            create(std::string(R"({"title":")") + r.title + R"(","status":")" + r.status + "\"}");
        // The slot is written directly, because the input of create_action has no slot field.
        sql("UPDATE actions SET focus_slot = '" + std::string(r.slot) + "', focus_date = '" +
            r.date + "' WHERE id = " + std::to_string(id));
    }
    auto result = ok("carry_over_focus_actions", R"({"today":"2024-05-03"})");
    // A set is used because the order of the returned actions is not part of this check.
    std::set<std::string> returned;
    for (const auto& a : result.as_array()) returned.insert(std::string(a.at("title").as_string()));
    EXPECT_EQ(returned, (std::set<std::string>{"A", "B", "C", "G"}));
    // The stored dates show what the reply cannot: D, E, F and H are missing from it and keep
    // their dates.
    EXPECT_EQ(text("SELECT group_concat(title || '@' || focus_date, ' ') FROM (SELECT * FROM "
                   "actions ORDER BY id)"),
              "A@2024-05-03 B@2024-05-03 C@2024-05-03 D@2024-05-02 E@2024-05-01 F@2024-05-04 "
              "G@2024-05-03 "
              "H@2024-04-01");
    // Running again moves nothing more.
    EXPECT_EQ(ok("carry_over_focus_actions", R"({"today":"2024-05-03"})").as_array().size(), 4u);
    // The text is not checked to be a date; the call is accepted, and only its success is tested.
    EXPECT_EQ(b.call("carry_over_focus_actions", R"({"today":"not a date"})").ok, true);
}

}  // namespace
}  // namespace kelmora
