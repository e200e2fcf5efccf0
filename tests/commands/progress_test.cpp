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

boost::json::value create_progress(Backend& b, std::int64_t action, boost::json::value input) {
    return testing::call_ok(b, "create_progress", {{"actionId", action}, {"input", input}});
}

std::vector<std::int64_t> ids_of(const boost::json::value& list, const char* nested = nullptr) {
    std::vector<std::int64_t> ids;
    for (const auto& e : list.as_array())
        ids.push_back((nested ? e.at(nested) : e).at("id").as_int64());
    return ids;
}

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

    auto empty = insert_action(b, "empty");
    EXPECT_EQ(b.call_value("get_latest_progress", {{"actionId", empty}}).json, "null");
    EXPECT_EQ(b.call_value("list_progress", {{"actionId", empty}}).json, "[]");
    EXPECT_EQ(b.call_value("list_progress", {{"actionId", 999}}).json, "[]");
}

TEST(Progress, UpdateChangesOnlyGivenColumns) {
    Backend b;
    auto a = insert_action(b, "a");
    auto e = create_progress(b, a, {{"content", "c"}, {"occurred_at", "2024-01-01"}});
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
    auto grandchild = insert_action(b, "grandchild", done);
    create_progress(b, parent, {{"content", "own"}});
    create_progress(b, grandchild, {{"content", "deep"}});
    auto d = create_progress(b, done, {{"content", "d"}, {"occurred_at", "2024-01-02"}});
    auto p = create_progress(b, dropped, {{"content", "p"}, {"occurred_at", "2024-01-03"}});

    auto r = b.call_value("list_subtask_progress", {{"parentId", parent}});
    ASSERT_TRUE(r.ok) << r;
    auto list = r.value();
    EXPECT_EQ(ids_of(list, "progress"),
              (std::vector<std::int64_t>{p.at("id").as_int64(), d.at("id").as_int64()}));
    EXPECT_EQ(list.as_array()[0].at("source_action_id"), dropped);
    EXPECT_EQ(list.as_array()[0].at("source_action_title"), "dropped child");
    EXPECT_EQ(list.as_array()[0].at("progress"), p);
    EXPECT_EQ(b.call_value("list_subtask_progress", {{"parentId", grandchild}}).json, "[]");
}

TEST(Progress, Errors) {
    Backend b;
    auto a = insert_action(b, "a");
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
    EXPECT_EQ(b.call_value("list_progress", {{"actionId", a}}).json, "[]");
}

}  // namespace
}  // namespace kelmora
