/*
 * Checks the reminder commands from creation to deletion, with one action made ahead of each test.
 * The helpers create, update and list through commands, while fire() writes by SQL the state of a
 * reminder that has gone off, so no test waits for a clock. The rules covered are what is stored
 * as given, which updates arm a fired reminder again, the list order, and the exact error texts.
 * The last test breaks the shared database lock on purpose and expects commands to report it.
 */
#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include "support/fixture.hpp"
#include "support/rows.hpp"

namespace kelmora {
namespace {

using testing::Backend;
namespace json = boost::json;

class Reminders : public ::testing::Test {
  protected:
    Backend b;
    // Declared after b because its initialiser inserts the row through b.
    std::int64_t action = testing::add_action(b, "Call the bank");

    // An action_id of 0 stands for the fixture's own action; SQLite hands out row ids from 1, so
    // it cannot clash with a real one. On failure the check is recorded and an empty object comes
    // back.
    json::object create(json::object input, std::int64_t action_id = 0) {
        auto r = b.call_value(
            "create_reminder",
            json::object{{"actionId", action_id ? action_id : action}, {"input", input}});
        EXPECT_TRUE(r.ok) << r;
        return r.ok ? r.value().as_object() : json::object{};
    }
    // Returns the raw reply without checking it, since some tests expect the update to fail.
    testing::Reply update(std::int64_t id, json::object input) {
        return b.call_value("update_reminder", json::object{{"id", id}, {"input", input}});
    }
    json::array list() {
        auto r = b.call_value("list_reminders", json::object{{"actionId", action}});
        EXPECT_TRUE(r.ok) << r;
        return r.ok ? r.value().as_array() : json::array{};
    }
    // What the reminder pass leaves on a fired one-shot.
    void fire(std::int64_t id) {
        // Both columns are set because arming again has to undo both.
        testing::run_sql(
            b,
            "UPDATE reminders SET is_active = 0, last_triggered_at = '2025-03-14 09:30:12' "
            "WHERE id = ?1",
            id);
    }
};

TEST_F(Reminders, CreateStoresTheInputAsReceived) {
    EXPECT_EQ(list(), json::array{});
    // The repeat rule is kept as plain text without being parsed, and the unknown key "extra" is
    // ignored, as the key list below shows.
    auto r = create(
        {{"remind_at", "2025-03-14 09:30:00"}, {"repeat_rule", "not even json"}, {"extra", 1}});
    // The views point into r, so r has to outlive them. They are compared in order, which fixes
    // the order of keys in the reply.
    std::vector<std::string_view> keys;
    for (const auto& kv : r) keys.push_back(kv.key());
    EXPECT_EQ(keys, (std::vector<std::string_view>{"id", "action_id", "remind_at", "repeat_rule",
                                                   "is_active", "last_triggered_at", "created_at",
                                                   "custom_title"}));
    EXPECT_EQ(r["action_id"], action);
    EXPECT_EQ(r["remind_at"], "2025-03-14 09:30:00");
    EXPECT_EQ(r["repeat_rule"], "not even json");
    EXPECT_EQ(r["is_active"], true);
    EXPECT_TRUE(r["last_triggered_at"].is_null());
    // 19 is the length of a time such as "2025-03-14 09:30:00".
    EXPECT_EQ(r["created_at"].as_string().size(), 19u);
    EXPECT_TRUE(r["custom_title"].is_null());
    // The array form, and an empty title kept as given.
    auto arr =
        b.call_value("create_reminder",
                     json::object{{"actionId", action},
                                  {"input", json::array{"2025-03-13 08:00:00", nullptr, ""}}});
    ASSERT_TRUE(arr.ok) << arr;
    // Creating keeps an empty title as an empty string, whereas an update with an empty title
    // stores null.
    EXPECT_EQ(arr.value().at("custom_title"), "");
    EXPECT_TRUE(arr.value().at("repeat_rule").is_null());
}

TEST_F(Reminders, ListsEveryReminderOfTheActionByTime) {
    // The later time is created first, so id order and time order disagree. The other action's
    // reminder at 07:00 would head the list if the action filter failed.
    auto late = create({{"remind_at", "2025-03-15 08:00:00"}});
    auto early = create({{"remind_at", "2025-03-14 08:00:00"}});
    create({{"remind_at", "2025-03-14 07:00:00"}}, testing::add_action(b, "Other"));
    // A fired reminder is no longer active but must still be listed.
    fire(late["id"].as_int64());
    auto all = list();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].at("id"), early["id"]);
    EXPECT_EQ(all[1].at("id"), late["id"]);
    EXPECT_EQ(all[1].at("is_active"), false);
}

TEST_F(Reminders, RemindersOfOneTimeAreListedInCreationOrder) {
    std::vector<json::value> made;
    // With equal times only the order of creation is left to sort by, so the ids must come back
    // exactly as they were made.
    for (int i = 0; i < 4; ++i)
        made.push_back(create({{"remind_at", "2025-03-14 08:00:00"}})["id"]);
    auto all = list();
    ASSERT_EQ(all.size(), made.size());
    for (std::size_t i = 0; i < made.size(); ++i) EXPECT_EQ(all[i].at("id"), made[i]) << i;
}

TEST_F(Reminders, NewTimeOrRuleRearmsButTitleAloneDoesNot) {
    auto id = create({{"remind_at", "2025-03-14 09:30:00"}})["id"].as_int64();
    // A case that rearms must both set is_active and clear last_triggered_at. An empty repeat rule
    // counts as given and rearms, while null counts as not given: the last case passes two nulls,
    // so only its title changes and the reminder stays fired.
    struct Case {
        json::object input;
        bool rearmed;
    } cases[] = {
        {{{"custom_title", "Bring the papers"}}, false},
        {{{"remind_at", "2025-03-20 09:30:00"}}, true},
        {{{"repeat_rule", R"({"type":"daily"})"}}, true},
        {{{"repeat_rule", ""}}, true},
        {{{"remind_at", nullptr}, {"repeat_rule", nullptr}, {"custom_title", "x"}}, false},
    };
    for (const auto& c : cases) {
        // One reminder serves all the cases, so it is fired again each time. Otherwise a case that
        // should not rearm would start out active from the case before.
        fire(id);
        auto r = update(id, c.input);
        ASSERT_TRUE(r.ok) << r;
        auto v = r.value().as_object();
        EXPECT_EQ(v["is_active"], c.rearmed) << json::serialize(c.input);
        EXPECT_EQ(v["last_triggered_at"].is_null(), c.rearmed) << json::serialize(c.input);
    }
    // The updates add up. The time from the second case outlives the later null, the empty rule
    // from the fourth has replaced the daily one, and the title comes from the last.
    auto last = list()[0].as_object();
    EXPECT_EQ(last["remind_at"], "2025-03-20 09:30:00");
    EXPECT_EQ(last["repeat_rule"], "");  // an empty rule is stored, not cleared
    EXPECT_EQ(last["custom_title"], "x");
}

TEST_F(Reminders, UpdateOfEmptyTitleShowsTheActionTitleAgain) {
    auto id =
        create({{"remind_at", "2025-03-14 09:30:00"}, {"custom_title", "Bring the papers"}})["id"]
            .as_int64();
    auto r = update(id, {{"custom_title", ""}});
    ASSERT_TRUE(r.ok) << r;
    // Null is also what a reminder created without a title holds.
    EXPECT_TRUE(r.value().at("custom_title").is_null());
}

TEST_F(Reminders, EmptyUpdateChangesNothing) {
    auto made = create({{"remind_at", "2025-03-14 09:30:00"}, {"custom_title", "t"}});
    // Fired first, so that an update which wrongly rearmed it would show as a difference.
    fire(made["id"].as_int64());
    auto before = list()[0];
    // The unknown key is ignored, which leaves an update with no field given. The whole row is
    // compared, not just the title and time.
    auto r = update(made["id"].as_int64(), {{"unknown", 1}});
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.value(), before);
}

TEST_F(Reminders, DeleteAnswersNullAlsoForAMissingId) {
    auto id = create({{"remind_at", "2025-03-14 09:30:00"}})["id"].as_int64();
    // The second round finds the row already gone and still answers null.
    for (int i = 0; i < 2; ++i) {
        auto r = b.call_value("delete_reminder", json::object{{"id", id}});
        ASSERT_TRUE(r.ok) << r;
        EXPECT_EQ(r.json, "null");
    }
    EXPECT_EQ(list(), json::array{});
}

TEST_F(Reminders, DeletingTheActionDeletesItsReminders) {
    create({{"remind_at", "2025-03-14 09:30:00"}});
    // The action is deleted by plain SQL, with no command involved, so the reminders can only go
    // through the database's own cascade. Listing for an action that no longer exists gives an
    // empty array.
    testing::run_sql(b, "DELETE FROM actions WHERE id = ?1", action);
    EXPECT_EQ(list(), json::array{});
}

TEST_F(Reminders, StoreErrors) {
    EXPECT_EQ(update(99, {{"remind_at", "2025-03-14 09:30:00"}}).error(),
              "Database error: Query returned no rows");
    // Even an update that changes nothing looks the row up, so a missing id is still an error.
    EXPECT_EQ(update(99, {}).error(), "Database error: Query returned no rows");
    // This input decodes without trouble; it is the database that refuses the unknown action.
    auto r = b.call("create_reminder",
                    R"({"actionId":999,"input":{"remind_at":"2025-03-14 09:30:00"}})");
    EXPECT_EQ(r.error(), "Database error: FOREIGN KEY constraint failed");
}

TEST_F(Reminders, DecodingErrors) {
    // No reminder is created in this test, and each case fails on its arguments before a row is
    // needed. Numbers are not converted: the string "1" and 1.5 are both refused as ids.
    // 9223372036854775808 is one more than the largest signed 64-bit value, so it is reported as a
    // bad value and not as a wrong type.
    struct Case {
        const char* command;
        const char* args;
        const char* error;
    } cases[] = {
        {"list_reminders", "{}",
         "invalid args `actionId` for command `list_reminders`: command list_reminders missing "
         "required key actionId"},
        {"create_reminder", R"({"actionId":1,"input":{"custom_title":"x"}})",
         "invalid args `input` for command `create_reminder`: missing field `remind_at`"},
        {"create_reminder", R"({"actionId":1,"input":["2025-03-14 09:30:00"]})",
         "invalid args `input` for command `create_reminder`: invalid length 1, expected struct "
         "CreateReminderInput with 3 elements"},
        {"update_reminder", R"({"id":1,"input":{"remind_at":5}})",
         "invalid args `input` for command `update_reminder`: invalid type: integer `5`, expected "
         "a string"},
        {"delete_reminder", R"({"id":"1"})",
         "invalid args `id` for command `delete_reminder`: invalid type: string \"1\", expected "
         "i64"},
        {"delete_reminder", R"({"id":1.5})",
         "invalid args `id` for command `delete_reminder`: invalid type: floating point `1.5`, "
         "expected i64"},
        {"update_reminder", R"({"id":9223372036854775808,"input":{}})",
         "invalid args `id` for command `update_reminder`: invalid value: integer "
         "`9223372036854775808`, "
         "expected i64"},
    };
    for (const auto& c : cases) EXPECT_EQ(b.call(c.command, c.args).error(), c.error) << c.args;
}

TEST_F(Reminders, PoisonedLockFailsEveryCommand) {
    // The guard is destroyed while the exception is on its way out, and that is what poisons the
    // lock. Catching the exception afterwards does not undo it.
    try {
        auto guard = b.state().db.lock();
        throw std::runtime_error("a holder fails");
    } catch (const std::runtime_error&) {
    }
    // A read, a delete and the log list all use the same lock, so they fail alike. The delete
    // would otherwise answer null for its missing id.
    for (auto [command, args] : {std::pair{"list_reminders", R"({"actionId":1})"},
                                 std::pair{"delete_reminder", R"({"id":1})"},
                                 std::pair{"list_reminder_logs", R"({"page":0,"pageSize":20})"}})
        EXPECT_EQ(b.call(command, args).error(),
                  "Lock error: poisoned lock: another task failed inside");
}

}  // namespace
}  // namespace kelmora
