/*
 * Exercises the commands for progress entries: creating, updating, listing, the latest entry of
 * one action or of many, and the entries of subtasks. Entries are made through create_progress;
 * where the order depends on created_at, the tests then set that column by SQL, since entries made
 * in quick succession may carry the same stamp. Answers are compared with the ids and records kept
 * from creation. The batch is also held against the single command, so both must pick the same
 * entry.
 */
#include <ctime>

#include <gtest/gtest.h>

#include "support/calls.hpp"
#include "support/fixture.hpp"
#include "support/rows.hpp"
#include "util.hpp"

namespace kelmora {
namespace {

using testing::Backend;
using testing::insert_action;

// The input may be an object or an array of the fields in order; both forms are used below.
boost::json::value create_progress(Backend& b, std::int64_t action, boost::json::value input) {
    return testing::call_ok(b, "create_progress", {{"actionId", action}, {"input", input}});
}

// Keeps the order of the list, which is what the callers compare. With nested set, the id is taken
// from that member of each element, as for list_subtask_progress, which wraps the entry in
// "progress".
std::vector<std::int64_t> ids_of(const boost::json::value& list, const char* nested = nullptr) {
    std::vector<std::int64_t> ids;
    for (const auto& e : list.as_array())
        ids.push_back((nested ? e.at(nested) : e).at("id").as_int64());
    return ids;
}

// The date in local time, which is what a new entry gets by default. strftime answers the number
// of characters without the closing zero: 10 for such a date, which with the zero fits the 16
// bytes.
std::string local_today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    return std::string(buf, std::strftime(buf, sizeof buf, "%Y-%m-%d", &local));
}

TEST(Progress, CreateDatesTodayUnlessGiven) {
    Backend b;
    auto a = insert_action(b, "a");
    auto v = create_progress(b, a, {{"content", ""}});
    EXPECT_EQ(v.at("content"), "");
    EXPECT_EQ(v.at("occurred_at").as_string(), local_today());
    EXPECT_EQ(v.at("images"), boost::json::array());
    // Field order of the answer.
    auto prefix = cat(R"({"id":1,"action_id":)", a, R"(,"content":"","images":[],"occurred_at":)");
    EXPECT_EQ(b.call_value("get_progress", {{"id", v.at("id")}}).json.substr(0, prefix.size()),
              prefix);

    // A null date counts as not given. The odd text and the empty one below are values and are
    // stored as they are.
    EXPECT_EQ(create_progress(b, a, {{"content", "x"}, {"occurred_at", nullptr}})
                  .at("occurred_at")
                  .as_string(),
              local_today());
    EXPECT_EQ(create_progress(b, a, boost::json::array{"x", "someday"}).at("occurred_at"),
              "someday");
    EXPECT_EQ(create_progress(b, a, {{"content", "x"}, {"occurred_at", ""}}).at("occurred_at"), "");
}

TEST(Progress, ListIsNewestFirstWithAnEmptyDateLast) {
    Backend b;
    auto a = insert_action(b, "a");
    // Made first, yet expected last: in falling text order the empty date comes after any other.
    auto undated =
        create_progress(b, a, {{"content", "u"}, {"occurred_at", ""}}).at("id").as_int64();
    auto older = create_progress(b, a, {{"content", "o"}, {"occurred_at", "2024-01-01"}})
                     .at("id")
                     .as_int64();
    auto same_day_first = create_progress(b, a, {{"content", "s1"}, {"occurred_at", "2024-03-01"}})
                              .at("id")
                              .as_int64();
    auto same_day_later = create_progress(b, a, {{"content", "s2"}, {"occurred_at", "2024-03-01"}})
                              .at("id")
                              .as_int64();
    // The two entries share a date, so created_at decides. They were made within moments of each
    // other, and without set times they could tie.
    testing::run_sql(b,
                     "UPDATE action_progress SET created_at = '2024-03-01 08:00:00' WHERE id = ?1",
                     same_day_first);
    testing::run_sql(b,
                     "UPDATE action_progress SET created_at = '2024-03-01 09:00:00' WHERE id = ?1",
                     same_day_later);

    auto list = b.call_value("list_progress", {{"actionId", a}});
    ASSERT_TRUE(list.ok) << list;
    EXPECT_EQ(ids_of(list.value()),
              (std::vector<std::int64_t>{same_day_later, same_day_first, older, undated}));

    auto latest = b.call_value("get_latest_progress", {{"actionId", a}});
    ASSERT_TRUE(latest.ok) << latest;
    EXPECT_EQ(latest.value().at("id"), same_day_later);

    // Without entries the latest is null and the list empty; an unknown action is answered like
    // one without entries.
    auto empty = insert_action(b, "empty");
    EXPECT_EQ(b.call_value("get_latest_progress", {{"actionId", empty}}).json, "null");
    EXPECT_EQ(b.call_value("list_progress", {{"actionId", empty}}).json, "[]");
    EXPECT_EQ(b.call_value("list_progress", {{"actionId", 999}}).json, "[]");
}

// Every asked id answers what get_latest_progress answers for it, in the same JSON.
TEST(Progress, BatchAnswersTheLatestEntryOfEachAskedAction) {
    Backend b;
    auto dated = insert_action(b, "dated");
    auto tied = insert_action(b, "tied");
    auto with_images = insert_action(b, "with images");
    auto without = insert_action(b, "without");
    // Same date: the later created_at wins over the later id.
    auto later = create_progress(b, dated, {{"content", "later"}, {"occurred_at", "2024-03-01"}});
    auto earlier =
        create_progress(b, dated, {{"content", "earlier"}, {"occurred_at", "2024-03-01"}});
    create_progress(b, dated, {{"content", "older"}, {"occurred_at", "2024-02-01"}});
    testing::run_sql(b,
                     "UPDATE action_progress SET created_at = '2024-03-01 09:00:00' WHERE id = ?1",
                     later.at("id").as_int64());
    testing::run_sql(b,
                     "UPDATE action_progress SET created_at = '2024-03-01 08:00:00' WHERE id = ?1",
                     earlier.at("id").as_int64());
    // Both times equal on three entries.
    for (const char* content : {"t1", "t2", "t3"})
        create_progress(b, tied, {{"content", content}, {"occurred_at", "2024-05-05"}});
    // Which of the three wins is not written down here; the batch must pick the one the single
    // command picks.
    testing::run_sql(b,
                     "UPDATE action_progress SET created_at = '2024-05-05 10:00:00' "
                     "WHERE action_id = ?1",
                     tied);
    // The images go in as b, a, c with the same created_at, so the comparison with the single
    // command also covers the order of images that tie.
    auto pictured =
        create_progress(b, with_images, {{"content", "p"}, {"occurred_at", "2024-06-01"}});
    for (const char* name : {"b.png", "a.png", "c.png"})
        testing::run_sql(b,
                         "INSERT INTO progress_images (progress_id, file_name, original_name, "
                         "created_at) VALUES (?1, ?2, NULL, '2024-06-01 10:00:00')",
                         pictured.at("id").as_int64(), name);

    const std::int64_t unknown = 987654;
    // Six ids with the dated action twice: the answer is keyed by id, so five keys are expected.
    // One action has no entry and one id has no action, and both still get a key, with null.
    auto r = b.call_value("get_latest_progress_batch",
                          {{"actionIds", {tied, dated, with_images, without, unknown, dated}}});
    ASSERT_TRUE(r.ok) << r;
    const auto value = r.value();
    const auto& answer = value.as_object();
    EXPECT_EQ(answer.size(), 5u) << r;
    for (std::int64_t id : {dated, tied, with_images, without, unknown}) {
        auto single = b.call_value("get_latest_progress", {{"actionId", id}});
        ASSERT_TRUE(single.ok) << single;
        // A null pointer means the key is absent, which is told apart from a key whose value is
        // null.
        const auto* got = answer.if_contains(std::to_string(id));
        ASSERT_NE(got, nullptr) << id;
        EXPECT_EQ(*got, single.value()) << id;
    }
    // Equal answers do not show that both commands are right, so some are also fixed outright.
    EXPECT_EQ(answer.at(std::to_string(dated)).at("id"), later.at("id"));
    EXPECT_TRUE(answer.at(std::to_string(without)).is_null());
    EXPECT_TRUE(answer.at(std::to_string(unknown)).is_null());
    EXPECT_EQ(answer.at(std::to_string(with_images)).at("images").as_array().size(), 3u);

    EXPECT_EQ(b.call_value("get_latest_progress_batch", {{"actionIds", boost::json::array{}}}).json,
              "{}");
    auto one = b.call_value("get_latest_progress_batch", {{"actionIds", {without}}});
    EXPECT_EQ(one.json, cat(R"({")", without, R"(":null})"));
}

TEST(Progress, BatchTakesUpToFiveHundredIds) {
    Backend b;
    auto a = insert_action(b, "a");
    create_progress(b, a, {{"content", "x"}});
    boost::json::array full;
    // The ids need not name actions: all 500 get a key, and the one with an entry gets the entry.
    // The first action of a new database is expected to fall within 1 to 500.
    for (std::int64_t id = 1; id <= 500; ++id) full.push_back(id);
    auto r = b.call_value("get_latest_progress_batch", {{"actionIds", full}});
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.value().as_object().size(), 500u);
    EXPECT_EQ(r.value().at(std::to_string(a)).at("content"), "x");

    auto over = full;
    over.push_back(501);
    // One id over the limit refuses the whole call, with no partial answer. The other cases are
    // errors of form: no list, an element that is a text, a fraction or null, and no key at all.
    // One bad element is enough.
    const testing::ErrorCase cases[] = {
        {"get_latest_progress_batch",
         {{"actionIds", over}},
         "Invalid input: at most 500 action ids per call, got 501"},
        {"get_latest_progress_batch",
         {{"actionIds", a}},
         cat("invalid args `actionIds` for command `get_latest_progress_batch`: invalid type: "
             "integer `",
             a, "`, expected a sequence")},
        {"get_latest_progress_batch",
         {{"actionIds", {1, "2"}}},
         "invalid args `actionIds` for command `get_latest_progress_batch`: invalid type: "
         "string \"2\", expected i64"},
        {"get_latest_progress_batch",
         {{"actionIds", {1, 2.5}}},
         "invalid args `actionIds` for command `get_latest_progress_batch`: invalid type: "
         "floating point `2.5`, expected i64"},
        {"get_latest_progress_batch",
         {{"actionIds", {nullptr}}},
         "invalid args `actionIds` for command `get_latest_progress_batch`: invalid type: null, "
         "expected i64"},
        {"get_latest_progress_batch", boost::json::object{},
         "invalid args `actionIds` for command `get_latest_progress_batch`: command "
         "get_latest_progress_batch missing required key actionIds"},
    };
    testing::expect_errors(b, cases);
}

TEST(Progress, UpdateChangesOnlyGivenColumns) {
    Backend b;
    auto a = insert_action(b, "a");
    auto e = create_progress(b, a, {{"content", "c"}, {"occurred_at", "2024-01-01"}});
    // Three ways of giving nothing: no keys, null for both, and the array form with nulls. The
    // whole record must equal the one from creation, so no field may change.
    for (const char* input : {"{}", R"({"content":null,"occurred_at":null})", "[null,null]"}) {
        auto r = b.call("update_progress",
                        cat(R"({"id":)", e.at("id").as_int64(), R"(,"input":)", input, "}"));
        ASSERT_TRUE(r.ok) << r;
        EXPECT_EQ(r.value(), e) << input;
    }
    auto r = b.call_value("update_progress",
                          {{"id", e.at("id")}, {"input", {{"occurred_at", "2024-02-02"}}}});
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.value().at("occurred_at"), "2024-02-02");
    EXPECT_EQ(r.value().at("content"), "c");
    EXPECT_EQ(r.value().at("created_at"), e.at("created_at"));
}

TEST(Progress, SubtaskEntriesComeFromDirectChildrenOnly) {
    Backend b;
    auto parent = insert_action(b, "parent");
    auto done = insert_action(b, "done child", parent, "done");
    auto dropped = insert_action(b, "dropped child", parent, "dropped");
    // Two levels below the parent, so neither its entry nor the parent's own may be in the answer,
    // while the done and the dropped child count whatever their status.
    auto grandchild = insert_action(b, "grandchild", done);
    create_progress(b, parent, {{"content", "own"}});
    create_progress(b, grandchild, {{"content", "deep"}});
    auto d = create_progress(b, done, {{"content", "d"}, {"occurred_at", "2024-01-02"}});
    auto p = create_progress(b, dropped, {{"content", "p"}, {"occurred_at", "2024-01-03"}});

    auto r = b.call_value("list_subtask_progress", {{"parentId", parent}});
    ASSERT_TRUE(r.ok) << r;
    auto list = r.value();
    // Newest date first across the children: the entry of January 3 before that of January 2.
    EXPECT_EQ(ids_of(list, "progress"),
              (std::vector<std::int64_t>{p.at("id").as_int64(), d.at("id").as_int64()}));
    EXPECT_EQ(list.as_array()[0].at("source_action_id"), dropped);
    EXPECT_EQ(list.as_array()[0].at("source_action_title"), "dropped child");
    EXPECT_EQ(list.as_array()[0].at("progress"), p);
    // An action without subtasks answers an empty list, though it has an entry of its own.
    EXPECT_EQ(b.call_value("list_subtask_progress", {{"parentId", grandchild}}).json, "[]");
}

TEST(Progress, Errors) {
    Backend b;
    auto a = insert_action(b, "a");
    // An update of a missing entry fails even if nothing is to change. The array form must have
    // both fields, so a length of 1 or 0 is refused, and before the row is looked for: id 1 does
    // not exist, yet the error is about the input.
    const testing::ErrorCase cases[] = {
        {"create_progress",
         {{"actionId", 999}, {"input", {{"content", "x"}}}},
         "Database error: FOREIGN KEY constraint failed"},
        {"get_progress", {{"id", 999}}, "Database error: Query returned no rows"},
        {"update_progress",
         {{"id", 999}, {"input", {{"content", "x"}}}},
         "Database error: Query returned no rows"},
        {"update_progress",
         {{"id", 999}, {"input", boost::json::object{}}},
         "Database error: Query returned no rows"},
        {"create_progress",
         {{"actionId", a}, {"input", boost::json::object{}}},
         "invalid args `input` for command `create_progress`: missing field `content`"},
        {"create_progress",
         {{"actionId", a}, {"input", boost::json::array{"x"}}},
         "invalid args `input` for command `create_progress`: invalid length 1, expected struct "
         "CreateProgressInput with 2 elements"},
        {"update_progress",
         {{"id", 1}, {"input", boost::json::array{}}},
         "invalid args `input` for command `update_progress`: invalid length 0, expected struct "
         "UpdateProgressInput with 2 elements"},
        {"list_subtask_progress", boost::json::object{},
         "invalid args `parentId` for command `list_subtask_progress`: command "
         "list_subtask_progress "
         "missing required key parentId"},
    };
    testing::expect_errors(b, cases);
    // None of the refused creations left an entry.
    EXPECT_EQ(b.call_value("list_progress", {{"actionId", a}}).json, "[]");
}

}  // namespace
}  // namespace kelmora
