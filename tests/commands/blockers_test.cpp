/*
 * Runs the blocker commands through a Backend, from creating and updating a blocker to resolving
 * and listing it. Blockers hang on rows made by insert_action, once as the action that is blocked
 * and optionally once as the action that blocks it, and the database's foreign keys decide what
 * happens when either goes away. Where a test must see whether a timestamp moved, it first sets an
 * old date by SQL, because two calls within the same second could otherwise look alike.
 */
#include <gtest/gtest.h>

#include "support/calls.hpp"
#include "support/fixture.hpp"
#include "support/rows.hpp"

namespace kelmora {
namespace {

using testing::Backend;
using testing::insert_action;

// For blockers whose creation is taken for granted; calls that are expected to fail, or whose raw
// reply matters, go through b directly.
boost::json::value create_blocker(Backend& b, boost::json::object input) {
    return testing::call_ok(b, "create_blocker", {{"input", input}});
}

TEST(Blockers, CreateAnswersAnOpenBlocker) {
    Backend b;
    auto a = insert_action(b, "blocked");
    auto other = insert_action(b, "other");
    auto v = create_blocker(b, {{"action_id", a},
                                {"blocker_type", "action"},
                                {"description", "needs the other"},
                                {"blocking_action_id", other},
                                {"expected_resolve_date", "2030-01-02"}});
    EXPECT_EQ(v.at("action_id"), a);
    EXPECT_EQ(v.at("blocker_type"), "action");
    EXPECT_EQ(v.at("blocking_action_id"), other);
    EXPECT_EQ(v.at("expected_resolve_date"), "2030-01-02");
    EXPECT_TRUE(v.at("resolved_at").is_null());
    // A new blocker carries one and the same stamp in both fields, so a later difference means it
    // was changed.
    EXPECT_EQ(v.at("created_at"), v.at("updated_at"));

    // The enumeration as a one-key map, and the array form with nulls.
    auto r = b.call_value(
        "create_blocker",
        {{"input", boost::json::array{a, {{"time", nullptr}}, "wait", nullptr, nullptr}}});
    // The array is read by position: action, type, description, blocking action, expected date.
    // All five places must be filled, with null for an absent value; the Errors test shows four
    // being refused.
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.value().at("blocker_type"), "time");
    EXPECT_TRUE(r.value().at("blocking_action_id").is_null());
}

TEST(Blockers, UpdateChangesGivenFieldsOnly) {
    Backend b;
    auto a = insert_action(b, "a");
    auto blocker = create_blocker(b, {{"action_id", a},
                                      {"blocker_type", "external"},
                                      {"description", "d"},
                                      {"expected_resolve_date", "2030-01-01"}});
    auto id = blocker.at("id");
    // An old date that no update could produce, so that an unchanged stamp can be told from a
    // renewed one.
    testing::run_sql(b, "UPDATE blockers SET updated_at = '2000-01-01 00:00:00'");

    auto same = b.call_value(
        "update_blocker",
        {{"id", id}, {"input", {{"description", nullptr}, {"blocker_type", nullptr}}}});
    ASSERT_TRUE(same.ok) << same;
    // Null counts as not given. With nothing left to change, the update succeeds and answers the
    // row without touching its stamp.
    EXPECT_EQ(same.value().at("updated_at"), "2000-01-01 00:00:00");

    auto r = b.call_value(
        "update_blocker",
        {{"id", id}, {"input", {{"blocker_type", "decision"}, {"expected_resolve_date", ""}}}});
    ASSERT_TRUE(r.ok) << r;
    auto v = r.value();
    EXPECT_EQ(v.at("blocker_type"), "decision");
    // An empty string, unlike null, is a given value and replaces the stored date.
    EXPECT_EQ(v.at("expected_resolve_date"), "");
    EXPECT_EQ(v.at("description"), "d");
    EXPECT_NE(v.at("updated_at"), "2000-01-01 00:00:00");
    // Updating never settles a blocker here; resolved_at is left to resolve_blocker.
    EXPECT_TRUE(v.at("resolved_at").is_null());
}

// Resolving twice is not an error: the second call replaces the first time with a new one.
TEST(Blockers, ResolveStampsAndStampsAgain) {
    Backend b;
    auto a = insert_action(b, "a");
    auto id =
        create_blocker(b, {{"action_id", a}, {"blocker_type", "resource"}, {"description", "d"}})
            .at("id");
    auto r = b.call_value("resolve_blocker", {{"id", id}});
    ASSERT_TRUE(r.ok) << r;
    ASSERT_TRUE(r.value().at("resolved_at").is_string());

    testing::run_sql(b, "UPDATE blockers SET resolved_at = '2000-01-01 00:00:00'");
    auto again = b.call_value("resolve_blocker", {{"id", id}});
    ASSERT_TRUE(again.ok) << again;
    // The stamps are compared as text, which works because year, month and day come first and have
    // fixed widths.
    EXPECT_GT(again.value().at("resolved_at").as_string(), "2000-01-01 00:00:00");

    // Resolved and open blockers are listed together, newest first.
    testing::run_sql(b, "UPDATE blockers SET created_at = '2001-01-01 00:00:00'");
    // Created after the older row was moved back to 2001, so the order of the two is certain even
    // when the test runs within one second.
    auto open =
        create_blocker(b, {{"action_id", a}, {"blocker_type", "external"}, {"description", "new"}});
    auto list = b.call_value("list_blockers_for_action", {{"actionId", a}});
    ASSERT_TRUE(list.ok) << list;
    ASSERT_EQ(list.value().as_array().size(), 2u);
    EXPECT_EQ(list.value().as_array()[0].at("id"), open.at("id"));
    EXPECT_EQ(list.value().as_array()[1].at("id"), id);
}

TEST(Blockers, GoWithTheirActionAndLoseTheBlockingOne) {
    Backend b;
    auto a = insert_action(b, "a");
    auto blocking = insert_action(b, "blocking");
    auto id = create_blocker(b, {{"action_id", a},
                                 {"blocker_type", "action"},
                                 {"description", "d"},
                                 {"blocking_action_id", blocking}})
                  .at("id");
    // Deleting the blocking action clears the reference but keeps the blocker, which still belongs
    // to its own action. This has to come before the second deletion, which removes the blocker
    // itself.
    testing::delete_action(b, blocking);
    auto r = b.call_value("list_blockers_for_action", {{"actionId", a}});
    ASSERT_TRUE(r.ok) << r;
    ASSERT_EQ(r.value().as_array().size(), 1u);
    EXPECT_TRUE(r.value().as_array()[0].at("blocking_action_id").is_null());

    testing::delete_action(b, a);
    EXPECT_EQ(b.call_value("list_blockers_for_action", {{"actionId", a}}).json, "[]");
    // The empty list could also mean merely that the action is gone; failing to resolve by id
    // shows that the blocker's row was deleted too.
    EXPECT_EQ(b.call_value("resolve_blocker", {{"id", id}}).error(),
              "Database error: Query returned no rows");
}

TEST(Blockers, Errors) {
    Backend b;
    auto a = insert_action(b, "a");
    auto id = create_blocker(b, {{"action_id", a}, {"blocker_type", "time"}, {"description", "d"}})
                  .at("id");
    const std::string wrap = "invalid args `input` for command `create_blocker`: ";
    // 999 is an id that no row has, so it triggers the foreign key errors as well as the missing
    // row. Absent fields are reported one at a time, action_id before blocker_type, and type names
    // are case-sensitive, so Time is refused where time is accepted.
    const testing::ErrorCase cases[] = {
        {"create_blocker",
         {{"input", {{"action_id", 999}, {"blocker_type", "time"}, {"description", "d"}}}},
         "Database error: FOREIGN KEY constraint failed"},
        {"create_blocker",
         {{"input",
           {{"action_id", a},
            {"blocker_type", "time"},
            {"description", "d"},
            {"blocking_action_id", 999}}}},
         "Database error: FOREIGN KEY constraint failed"},
        {"update_blocker",
         {{"id", id}, {"input", {{"blocking_action_id", 999}}}},
         "Database error: FOREIGN KEY constraint failed"},
        {"update_blocker",
         {{"id", 999}, {"input", {{"description", "x"}}}},
         "Database error: Query returned no rows"},
        {"resolve_blocker", {{"id", 999}}, "Database error: Query returned no rows"},
        {"create_blocker", {{"input", boost::json::object{}}}, wrap + "missing field `action_id`"},
        {"create_blocker", {{"input", {{"action_id", a}}}}, wrap + "missing field `blocker_type`"},
        {"create_blocker",
         {{"input", {{"action_id", a}, {"blocker_type", "Time"}, {"description", "d"}}}},
         wrap + "unknown variant `Time`, expected one of `action`, `external`, `time`, `resource`, "
                "`decision`"},
        {"create_blocker",
         {{"input", boost::json::array{a, "time", "d", nullptr}}},
         wrap + "invalid length 4, expected struct CreateBlockerInput with 5 elements"},
    };
    testing::expect_errors(b, cases);
    // No failed write left a row or a change behind.
    auto list = b.call_value("list_blockers_for_action", {{"actionId", a}});
    // The one row is the blocker made at the top of the test. Its blocking action is still null,
    // so the update to 999 left no trace.
    ASSERT_EQ(list.value().as_array().size(), 1u);
    EXPECT_TRUE(list.value().as_array()[0].at("blocking_action_id").is_null());
}

TEST(Blockers, UnknownStoredTypeReadsAsExternal) {
    Backend b;
    auto a = insert_action(b, "a");
    create_blocker(b, {{"action_id", a}, {"blocker_type", "time"}, {"description", "d"}});
    // The CHECK keeps foreign words out; a file edited by hand can still hold one.
    testing::run_sql(b, "PRAGMA ignore_check_constraints = ON");
    // Differs from a known type just by its capital letter, so this also shows that stored words
    // are matched exactly and not folded to lower case.
    testing::run_sql(b, "UPDATE blockers SET blocker_type = 'Time'");
    testing::run_sql(b, "PRAGMA ignore_check_constraints = OFF");
    auto r = b.call_value("list_blockers_for_action", {{"actionId", a}});
    // One odd word in a row must not make the whole listing fail.
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.value().as_array()[0].at("blocker_type"), "external");
}

}  // namespace
}  // namespace kelmora
