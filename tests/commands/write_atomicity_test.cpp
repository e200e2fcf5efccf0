// A write command that fails at any one of its writes changes nothing: the whole database and the
// images folder are as before, and the same call goes through once the write is allowed.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/local_time.hpp"
#include "support/calls.hpp"
#include "support/database_dump.hpp"
#include "support/fixture.hpp"
#include "support/rows.hpp"
#include "util.hpp"

namespace kelmora {
namespace {

namespace fs = std::filesystem;
namespace bj = boost::json;
using testing::Backend;
using testing::call_ok;

// The rows every case starts from, made through the commands: a project in a collection, an
// action in it with a subtask, a reminder, a progress entry with an image and a notes image, a
// second action holding today's morning slot, a person.
struct World {
    std::int64_t collection = 0, project = 0, second_project = 0, action = 0, subtask = 0,
                 other = 0, person = 0, progress = 0, progress_image = 0, notes_image = 0;
    // The date is read once, so the slot taken here and the one asked for later agree even when
    // midnight passes in between.
    std::string progress_file, notes_file, today = local_date_today();

    // The order follows the ids: each row that names another needs the answer of the call that
    // made it.
    explicit World(Backend& b) {
        auto id = [](const bj::value& v) { return v.at("id").as_int64(); };
        collection = id(call_ok(b, "create_collection", {{"input", {{"name", "C"}}}}));
        project = id(call_ok(b, "create_project", {{"input", {{"name", "P"}}}}));
        second_project = id(call_ok(b, "create_project", {{"input", {{"name", "Q"}}}}));
        // Both projects go into the collection, so deleting it has two project rows to change and
        // a refusal can strike at just one of them.
        for (auto p : {project, second_project})
            call_ok(b, "update_project", {{"id", p}, {"input", {{"collection_id", collection}}}});
        action = id(call_ok(b, "create_action",
                            {{"input", {{"title", "A"}, {"project_id", project}}}}));
        subtask =
            id(call_ok(b, "create_action", {{"input", {{"title", "S"}, {"parent_id", action}}}}));
        other = id(call_ok(b, "create_action", {{"input", {{"title", "B"}}}}));
        // With the slot taken by this action, giving it to the other one needs two updates.
        call_ok(b, "set_focus_slot",
                {{"id", other}, {"input", {{"slot", "mit1"}, {"date", today}}}});
        person = id(call_ok(b, "create_person", {{"input", {{"name", "Ann"}}}}));
        // The date is far ahead, so the reminder is not due while the test runs. It gives the
        // status changes and the delete a reminder row to write to.
        call_ok(b, "create_reminder",
                {{"actionId", action}, {"input", {{"remind_at", "2099-01-01 09:00:00"}}}});
        // The entry hangs on the subtask and not on its parent, so deleting the parent has to
        // reach one level down to find the image.
        progress = id(call_ok(b, "create_progress",
                              {{"actionId", subtask}, {"input", {{"content", "step"}}}}));
        auto image = call_ok(b, "upload_progress_image",
                             {{"progressId", progress}, {"imageData", {1, 2, 3}}});
        progress_image = id(image);
        // The delete commands want the file name next to the id, so both are kept from the answer.
        progress_file = image.at("file_name").as_string();
        auto notes = call_ok(b, "upload_action_notes_image",
                             {{"actionId", action}, {"imageData", {4, 5}}});
        notes_image = id(notes);
        notes_file = notes.at("file_name").as_string();
    }
};

struct Case {
    const char* name;
    // A function and not a value, because the ids exist only after a World has been made in the
    // case's own database.
    std::function<bj::value(const World&)> args;
    const char* command;
    // Each trigger body refuses one write of the command ("BEFORE ... ON ... [WHEN ...]").
    std::function<std::vector<std::string>(const World&)> refusals;
};

// For UPDATE and DELETE triggers only: SQLite has no OLD row in an INSERT trigger.
std::string when_id(std::int64_t id) {
    return cat(" WHEN OLD.id = ", id);
}

const Case kCases[] = {
    {"a new action", [](const World&) -> bj::value { return {{"input", {{"title", "n"}}}}; },
     "create_action",
     [](const World&) {
         // The log row refers to its action, so the second refusal strikes when the action is
         // already inserted, and that insert must be undone.
         return std::vector<std::string>{"BEFORE INSERT ON actions",
                                         "BEFORE INSERT ON action_logs"};
     }},
    {"a new subtask",
     [](const World& w) -> bj::value {
         return {{"input", {{"title", "n"}, {"parent_id", w.action}}}};
     },
     "create_action",
     [](const World&) {
         return std::vector<std::string>{"BEFORE INSERT ON actions",
                                         "BEFORE INSERT ON action_logs"};
     }},
    {"a batch of two",
     [](const World&) -> bj::value {
         return {{"inputs", bj::array{{{"title", "one"}}, {{"title", "two"}}}}};
     },
     "batch_create_actions",
     [](const World&) {
         // Only "two" is refused, so the finished insert of "one" must go as well. The log trigger
         // looks the title up by action_id, which works because the action's row is already there.
         return std::vector<std::string>{
             "BEFORE INSERT ON actions WHEN NEW.title = 'two'",
             "BEFORE INSERT ON action_logs WHEN (SELECT title FROM actions WHERE id = "
             "NEW.action_id) = 'two'"};
     }},
    {"an update",
     [](const World& w) -> bj::value {
         return {{"id", w.action}, {"input", {{"title", "renamed"}}}};
     },
     "update_action",
     [](const World&) {
         return std::vector<std::string>{"BEFORE UPDATE ON actions",
                                         "BEFORE INSERT ON action_logs"};
     }},
    {"done", [](const World& w) -> bj::value {
         return {{"id", w.action}, {"input", {{"status", "done"}}}};
     },
     "change_action_status",
     [](const World&) {
         // Closing an action also writes to its reminders. The third refusal fires only because
         // the World gave this action a reminder.
         return std::vector<std::string>{"BEFORE UPDATE ON actions",
                                         "BEFORE INSERT ON action_logs",
                                         "BEFORE UPDATE ON reminders"};
     }},
    {"dropped", [](const World& w) -> bj::value {
         return {{"id", w.action}, {"input", {{"status", "dropped"}}}};
     },
     "change_action_status",
     [](const World&) {
         return std::vector<std::string>{"BEFORE UPDATE ON actions",
                                         "BEFORE INSERT ON action_logs",
                                         "BEFORE UPDATE ON reminders"};
     }},
    {"waiting", [](const World& w) -> bj::value {
         return {{"id", w.action},
                 {"input", {{"status", "waiting"}, {"waiting_for_person_id", w.person}}}};
     },
     "change_action_status",
     [](const World&) {
         return std::vector<std::string>{"BEFORE UPDATE ON actions",
                                         "BEFORE INSERT ON action_logs"};
     }},
    {"back to the inbox", [](const World& w) -> bj::value { return {{"id", w.action}}; },
     "return_action_to_inbox",
     [](const World&) {
         // This command makes two changes, each with its own log row. UPDATE OF fires only for a
         // statement that sets the named column, and log_type tells the log rows apart, so each of
         // the four writes can be refused alone.
         return std::vector<std::string>{
             "BEFORE UPDATE OF status ON actions",
             "BEFORE INSERT ON action_logs WHEN NEW.log_type = 'status_changed'",
             "BEFORE UPDATE OF project_id ON actions",
             "BEFORE INSERT ON action_logs WHEN NEW.log_type = 'updated'"};
     }},
    {"a slot another action holds",
     [](const World& w) -> bj::value {
         return {{"id", w.action}, {"input", {{"slot", "mit1"}, {"date", w.today}}}};
     },
     "set_focus_slot",
     [](const World& w) {
         // The first refusal strikes where the old holder loses the slot, the second where the new
         // one gets it. In neither case may the slot end up empty or held twice.
         return std::vector<std::string>{"BEFORE UPDATE ON actions" + when_id(w.other),
                                         "BEFORE UPDATE ON actions" + when_id(w.action)};
     }},
    {"a reorder of actions",
     [](const World& w) -> bj::value {
         return {{"items", bj::array{{{"id", w.other}, {"sort_order", 1}},
                                       {{"id", w.action}, {"sort_order", 2}}}}};
     },
     "reorder_actions",
     [](const World& w) {
         // The refused action is the second item of the list, so the new number of the first must
         // not remain either.
         return std::vector<std::string>{"BEFORE UPDATE ON actions" + when_id(w.action)};
     }},
    {"a reorder of projects",
     [](const World& w) -> bj::value {
         return {{"items", bj::array{{{"id", w.project}, {"sort_order", 1}},
                                       {{"id", w.second_project}, {"sort_order", 2}}}}};
     },
     "reorder_projects",
     [](const World& w) {
         return std::vector<std::string>{"BEFORE UPDATE ON projects" +
                                         when_id(w.second_project)};
     }},
    {"a deleted collection", [](const World& w) -> bj::value { return {{"id", w.collection}}; },
     "delete_collection",
     [](const World& w) {
         // Refusing one project must keep the collection and the link of the other project too.
         return std::vector<std::string>{"BEFORE UPDATE ON projects" +
                                         when_id(w.second_project)};
     }},
    {"a deleted action with its subtree",
     [](const World& w) -> bj::value { return {{"id", w.action}}; }, "delete_action",
     [](const World& w) {
         // The four refusals cover the subtask, the notes image of the action, the progress image
         // below the subtask and the reminder. After any of them the whole tree and both image
         // files must still be there.
         return std::vector<std::string>{"BEFORE DELETE ON actions" + when_id(w.subtask),
                                         "BEFORE DELETE ON action_notes_images",
                                         "BEFORE DELETE ON progress_images",
                                         "BEFORE DELETE ON reminders"};
     }},
    {"a deleted progress entry", [](const World& w) -> bj::value { return {{"id", w.progress}}; },
     "delete_progress",
     [](const World&) {
         return std::vector<std::string>{"BEFORE DELETE ON action_progress",
                                         "BEFORE DELETE ON progress_images"};
     }},
    {"a deleted progress image",
     [](const World& w) -> bj::value {
         return {{"id", w.progress_image}, {"fileName", w.progress_file}};
     },
     "delete_progress_image",
     [](const World&) { return std::vector<std::string>{"BEFORE DELETE ON progress_images"}; }},
    {"a deleted notes image",
     [](const World& w) -> bj::value {
         return {{"id", w.notes_image}, {"fileName", w.notes_file}};
     },
     "delete_action_notes_image",
     [](const World&) {
         // There is a single write to refuse; what matters here is that the file is still in the
         // folder when its row could not be deleted.
         return std::vector<std::string>{"BEFORE DELETE ON action_notes_images"};
     }},
    {"an uploaded progress image",
     [](const World& w) -> bj::value {
         // Here the folder check works the other way round: a refused insert must leave no new
         // file behind.
         return {{"progressId", w.progress}, {"imageData", {9}}};
     },
     "upload_progress_image",
     [](const World&) { return std::vector<std::string>{"BEFORE INSERT ON progress_images"}; }},
};

TEST(WriteAtomicity, AFailureAtAnyWriteChangesNothing) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new database, while the refusals within a case share one. That works
        // because each refusal has to leave everything as it was.
        Backend b;
        World w(b);
        auto images = b.data_dir() / "images";
        auto args = c.args(w);
        for (const auto& refusal : c.refusals(w)) {
            SCOPED_TRACE(refusal);
            auto before = testing::database_dump(b);
            auto files = testing::names_in(images);
            // ABORT undoes only the statement that fired the trigger and leaves an open
            // transaction open, so earlier writes of the command vanish only if the command rolls
            // them back itself. A TEMP trigger belongs to one connection and does not touch the
            // schema of the main database.
            testing::run_sql(b, "CREATE TEMP TRIGGER refuse " + refusal +
                                    " BEGIN SELECT RAISE(ABORT, 'refused'); END");
            auto r = b.call_value(c.command, args);
            // Dropped before the checks, so that the next refusal can reuse the name and the last
            // call runs unhindered.
            testing::run_sql(b, "DROP TRIGGER temp.refuse");
            // This also proves that the trigger fired: a refusal aimed at a write the command does
            // not make would let the call succeed and fail here.
            EXPECT_EQ(r.error(), "Database error: refused") << r;
            EXPECT_EQ(testing::database_dump(b), before);
            EXPECT_EQ(testing::names_in(images), files);
        }
        // Allowed, the same call changes the database: each refusal stood in a real write.
        auto before = testing::database_dump(b);
        // Runs after the last refusal with the same arguments, so a leftover from a failed attempt
        // that blocks the command would show.
        auto r = b.call_value(c.command, args);
        EXPECT_TRUE(r.ok) << r;
        EXPECT_NE(testing::database_dump(b), before);
    }
}

// Past the 32-bit cap a new action renumbers its list first; a refused insert undoes that too.
TEST(WriteAtomicity, ARefusedActionAfterARenumberLeavesTheOldNumbers) {
    Backend b;
    World w(b);
    // This number is 647 below the 32-bit maximum of 2147483647. The action has no project, and
    // neither has the new one created below.
    testing::run_sql(b, "UPDATE actions SET sort_order = 2147483000 WHERE id = ?1", w.other);
    // Taken after the number was raised, so the high number itself is what must still be there at
    // the end.
    auto before = testing::database_dump(b);
    // Only inserts are refused. The updates that renumber the list go through first, and the dump
    // shows whether they were undone together with the insert.
    testing::run_sql(b, "CREATE TEMP TRIGGER refuse BEFORE INSERT ON actions "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto r = b.call("create_action", R"({"input":{"title":"n"}})");
    testing::run_sql(b, "DROP TRIGGER temp.refuse");
    EXPECT_EQ(r.error(), "Database error: refused");
    EXPECT_EQ(testing::database_dump(b), before);
}

}  // namespace
}  // namespace kelmora
