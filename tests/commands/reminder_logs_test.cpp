/*
 * Checks how reminder log rows are paged, ordered, filtered and deleted. Rows are put in through
 * the database function, under the backend's connection, and read back through the two list
 * commands. Ids start at 1 in each test's fresh backend, so the expected lists can name them
 * outright. Where order depends on time, SQL sets the times, as rows logged in a row can share one
 * second.
 */
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <boost/json/parse.hpp>

#include "db/reminder_logs.hpp"
#include "support/fixture.hpp"
#include "support/rows.hpp"

namespace kelmora {
namespace {

using testing::Backend;
namespace json = boost::json;

class ReminderLogs : public ::testing::Test {
  protected:
    Backend b;

    // Most tests leave the reminder id at 1 without creating such a reminder; the insert accepts
    // that, unlike a missing action in other tables.
    void log(std::int64_t action_id, std::optional<std::int64_t> project_id,
             std::optional<std::int64_t> reminder_id = 1) {
        auto done = with_connection(b.state(), [&](sqlite::Connection& c) {
            return db::reminder_logs::insert_reminder_log(c, reminder_id, action_id, "Pay rent",
                                                          std::nullopt, project_id);
        });
        // A failed assertion here ends only this helper; the test itself goes on.
        ASSERT_TRUE(done) << done.error().text();
    }
    // On failure the result is an empty object. Reading it with square brackets then gives null,
    // so later comparisons fail too, while ids() would throw on the missing "logs".
    json::object page(const char* command, json::object args) {
        auto r = b.call_value(command, args);
        EXPECT_TRUE(r.ok) << r;
        return r.ok ? r.value().as_object() : json::object{};
    }
    static std::vector<std::int64_t> ids(const json::object& p) {
        std::vector<std::int64_t> out;
        for (const auto& row : p.at("logs").as_array()) out.push_back(row.at("id").as_int64());
        return out;
    }
};

TEST_F(ReminderLogs, EmptyHistory) {
    // Compared as text, so key order counts. The argument is pageSize but the reply says
    // page_size.
    auto r = b.call("list_reminder_logs", R"({"page":0,"pageSize":20})");
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.json, R"({"logs":[],"total":0,"page":0,"page_size":20,"has_more":false})");
}

TEST_F(ReminderLogs, RowsOfOneSecondPageWithoutRepeatsOrGaps) {
    auto action = testing::add_action(b, "Pay rent");
    for (int i = 0; i < 45; ++i) log(action, std::nullopt);
    std::vector<std::int64_t> seen;
    // 45 rows in pages of 20 give 20, 20 and 5. has_more is (page + 1) * 20 < 45: true for page 1
    // with 40, false for page 2 with 60. Page 3 lies past the end and is empty, not an error, and
    // still reports the full total.
    struct Expect {
        std::size_t rows;
        bool has_more;
    } expected[] = {{20, true}, {20, true}, {5, false}, {0, false}};
    for (std::int64_t p = 0; p < 4; ++p) {
        auto got =
            page("list_reminder_logs", {{"page", p}, {"pageSize", 20}, {"projectId", nullptr}});
        EXPECT_EQ(got["total"], 45);
        EXPECT_EQ(got["page"], p);
        EXPECT_EQ(got["page_size"], 20);
        EXPECT_EQ(got["has_more"], expected[p].has_more);
        auto page_ids = ids(got);
        EXPECT_EQ(page_ids.size(), expected[p].rows);
        seen.insert(seen.end(), page_ids.begin(), page_ids.end());
    }
    // The joined pages must read 45 down to 1, so a row shown twice or skipped at a page border
    // breaks the comparison even if the page sizes are right.
    std::vector<std::int64_t> newest_first;
    for (std::int64_t id = 45; id >= 1; --id) newest_first.push_back(id);
    EXPECT_EQ(seen, newest_first);
}

TEST_F(ReminderLogs, NewestTimeFirstThenNewestId) {
    auto action = testing::add_action(b, "Pay rent");
    for (int i = 0; i < 3; ++i) log(action, std::nullopt);
    // Row 1 gets the newest time, and rows 2 and 3 tie a day earlier. Time first and then the
    // higher id gives 1, 3, 2, where id alone would give 3, 2, 1.
    testing::run_sql(b,
                     "UPDATE reminder_logs SET triggered_at = '2025-03-15 10:00:00' WHERE id = 1");
    testing::run_sql(
        b, "UPDATE reminder_logs SET triggered_at = '2025-03-14 10:00:00' WHERE id IN (2, 3)");
    auto got = page("list_reminder_logs", {{"page", 0}, {"pageSize", 20}});
    EXPECT_EQ(ids(got), (std::vector<std::int64_t>{1, 3, 2}));
    auto row = got["logs"].as_array()[0].as_object();
    // Parsed values are compared here, so spacing and key order do not matter.
    EXPECT_EQ(json::value(row),
              json::parse(R"({"id":1,"reminder_id":1,"action_id":1,"action_title":"Pay rent",
        "custom_title":null,"project_id":null,"triggered_at":"2025-03-15 10:00:00"})"));
}

TEST_F(ReminderLogs, ProjectFilterUsesTheCopiedProject) {
    auto project = testing::add_project(b, "Home");
    auto action = testing::add_action(b, "Pay rent", project);
    // The action belongs to the project all along, but row 2 is logged without one. The filter
    // returns only 3 and 1, so it goes by the project stored in the log row and not by the
    // action's.
    log(action, project);
    log(action, std::nullopt);
    log(action, project);
    EXPECT_EQ(
        ids(page("list_reminder_logs", {{"page", 0}, {"pageSize", 20}, {"projectId", project}})),
        (std::vector<std::int64_t>{3, 1}));
    // The total counts the rows that pass the filter, so a project without rows gives 0, while
    // leaving the filter out gives all 3.
    auto none = page("list_reminder_logs", {{"page", 0}, {"pageSize", 20}, {"projectId", 99}});
    EXPECT_EQ(none["total"], 0);
    EXPECT_EQ(page("list_reminder_logs", {{"page", 0}, {"pageSize", 20}})["total"], 3);
}

TEST_F(ReminderLogs, ByActionPagesOfFive) {
    auto mine = testing::add_action(b, "Pay rent");
    auto other = testing::add_action(b, "Other");
    // Even i goes to mine and odd i to other, so mine owns rows 1, 3, 5 and 7. These four fit in a
    // page of five, which leaves has_more false.
    for (int i = 0; i < 7; ++i) log(i % 2 ? other : mine, std::nullopt);
    auto first =
        page("list_reminder_logs_by_action", {{"actionId", mine}, {"page", 0}, {"pageSize", 5}});
    EXPECT_EQ(first["total"], 4);
    EXPECT_EQ(first["has_more"], false);
    EXPECT_EQ(ids(first), (std::vector<std::int64_t>{7, 5, 3, 1}));
    // The page size has no default: leaving it out is an error.
    auto r = b.call("list_reminder_logs_by_action", R"({"actionId":1,"page":0})");
    EXPECT_EQ(r.error(),
              "invalid args `pageSize` for command `list_reminder_logs_by_action`: command "
              "list_reminder_logs_by_action missing required key pageSize");
}

TEST_F(ReminderLogs, NegativeAndHugeNumbersFollowSqliteRules) {
    auto action = testing::add_action(b, "Pay rent");
    for (int i = 0; i < 3; ++i) log(action, std::nullopt);
    // A negative size is no limit; has_more keeps its formula: (0 + 1) * -1 < 3.
    auto unbounded = page("list_reminder_logs", {{"page", 0}, {"pageSize", -1}});
    EXPECT_EQ(ids(unbounded).size(), 3u);
    EXPECT_EQ(unbounded["has_more"], true);
    // The offset wraps instead of overflowing.
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    // The largest page times 20 does not fit in 64 bits and would wrap to -20. The test asks only
    // that the call succeeds with the page echoed and the total right; it leaves the returned rows
    // open.
    auto huge = page("list_reminder_logs", {{"page", kMax}, {"pageSize", 20}});
    EXPECT_EQ(huge["page"], kMax);
    EXPECT_EQ(huge["total"], 3);
}

TEST_F(ReminderLogs, RowsOutliveTheReminderButNotTheAction) {
    auto action = testing::add_action(b, "Pay rent");
    auto made = b.call_value(
        "create_reminder",
        json::object{{"actionId", action}, {"input", {{"remind_at", "2025-03-14 09:30:00"}}}});
    ASSERT_TRUE(made.ok) << made;
    // This time the log names a real reminder, so that deleting it can show whether the row goes
    // too. It stays until the action itself is deleted.
    log(action, std::nullopt, made.value().at("id").as_int64());
    ASSERT_TRUE(b.call_value("delete_reminder", json::object{{"id", made.value().at("id")}}).ok);
    EXPECT_EQ(page("list_reminder_logs", {{"page", 0}, {"pageSize", 20}})["total"], 1);
    testing::run_sql(b, "DELETE FROM actions WHERE id = ?1", action);
    EXPECT_EQ(page("list_reminder_logs", {{"page", 0}, {"pageSize", 20}})["total"], 0);
}

}  // namespace
}  // namespace kelmora
