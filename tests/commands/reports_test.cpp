// Stored reports and the insight statistics through the dispatch table.
#include <regex>

#include <gtest/gtest.h>

#include "support/calls.hpp"
#include "support/fixture.hpp"

namespace kelmora {
namespace {

using testing::Backend;
using testing::call_ok;

// The four texts go in unchanged, so a test can store odd dates or empty texts, and the command's
// answer comes back for comparing ids and times between saves.
boost::json::value save(Backend& b, std::string_view type, std::string_view start,
                        std::string_view end, std::string_view content) {
    return call_ok(
        b, "save_ai_report",
        {{"input",
          {{"reportType", type}, {"startDate", start}, {"endDate", end}, {"content", content}}}});
}

// Reduces a listing to its start dates in the order answered, so callers can check count and order
// alike. A failed call is recorded as a test failure and gives an empty list.
std::vector<std::string> listed_starts(Backend& b, std::string_view args) {
    auto r = b.call("list_ai_reports", args);
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function returning
    // a vector does not allow.
    EXPECT_TRUE(r.ok) << r;
    std::vector<std::string> out;
    if (!r.ok)
        return out;
    // Kept in a named variable because as_array hands out a reference into it, which the loop
    // needs until its end.
    auto list = r.value();
    for (const auto& item : list.as_array()) {
        EXPECT_EQ(item.at("content"), "") << "listings carry no bodies";
        out.emplace_back(item.at("startDate").as_string());
    }
    return out;
}

TEST(StoredReports, ASaveAnswersTheRowReadBack) {
    Backend b;
    // Inside the raw string, \n is a two-character JSON escape, so the stored content holds a real
    // line feed. The unknown key extra is accepted and must not show up in the answer.
    auto r = b.call("save_ai_report", R"({"input":{"reportType":"daily","startDate":"2024-05-10",
        "endDate":"2024-05-10","content":"# 日报\n内容","extra":1}})");
    ASSERT_TRUE(r.ok) << r;
    // The id and the creation time differ from run to run, so only their form is fixed: a version
    // 4 UUID, and a UTC time in whole seconds. Everything else, including the order of the keys,
    // is literal.
    static const std::regex shape(
        R"(\{"id":"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}","reportType":"daily","startDate":"2024-05-10","endDate":"2024-05-10","content":"# 日报\\n内容","createdAt":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ"\})");
    EXPECT_TRUE(std::regex_match(r.json, shape)) << r.json;
    auto got = b.call(
        "get_ai_report",
        R"({"input":{"reportType":"daily","startDate":"2024-05-10","endDate":"2024-05-10"}})");
    // Comparing the whole text also proves that the save answered the stored id and time.
    EXPECT_EQ(got.json, r.json);
}

TEST(StoredReports, SavingTheSameKindAndPeriodReplacesTheText) {
    Backend b;
    auto first = save(b, "weekly", "2024-05-06", "2024-05-12", "旧");
    // Times are stored in whole seconds, so two quick saves could carry the same one. Moving the
    // first far back makes the change of createdAt certain to show.
    testing::run_sql(b, "UPDATE ai_reports SET created_at = '2000-01-01T00:00:00Z'");
    auto second = save(b, "weekly", "2024-05-06", "2024-05-12", "新");
    // An equal id means the second save kept the identity of the row and did not add a new one.
    EXPECT_EQ(second.at("id"), first.at("id"));
    EXPECT_EQ(second.at("content"), "新");
    EXPECT_NE(second.at("createdAt"), "2000-01-01T00:00:00Z");

    // Another end date, another kind, or the same day written without leading zeros: new rows.
    save(b, "weekly", "2024-05-06", "2024-05-13", "x");
    save(b, "insight", "2024-05-06", "2024-05-12", "x");
    save(b, "weekly", "2024-5-6", "2024-5-12", "x");
    // Empty texts are a valid kind and period of their own; the read at the end must find this
    // row.
    save(b, "", "", "", "");
    // The limit of -1 lifts the default limit. Three weekly rows remain: the one saved twice, the
    // one ending on 2024-05-13 and the one written 2024-5-6. The insight row and the row with the
    // empty kind are not listed.
    auto count =
        call_ok(b, "list_ai_reports", {{"input", {{"reportType", "weekly"}, {"limit", -1}}}});
    EXPECT_EQ(count.as_array().size(), 3u);
    auto empty = call_ok(b, "get_ai_report",
                         {{"input", {{"reportType", ""}, {"startDate", ""}, {"endDate", ""}}}});
    EXPECT_EQ(empty.at("content"), "");
}

TEST(StoredReports, GettingAPeriodNeverSavedAnswersNull) {
    Backend b;
    save(b, "daily", "2024-05-10", "2024-05-10", "x");
    // The array gives the fields by position: kind, start, end. The kind matches the saved row and
    // only the dates differ, so null shows that the period counts.
    auto r = b.call("get_ai_report",
                    R"({"input":["daily","2024-05-11","2024-05-11"]})");  // array form
    ASSERT_TRUE(r.ok) << r;
    EXPECT_EQ(r.json, "null");
}

TEST(StoredReports, ListingsNewestPeriodFirstWithTheirLimit) {
    Backend b;
    // Twelve rows are more than the default limit of 10, so a missing limit and a limit of -1 give
    // different counts.
    for (int day = 1; day <= 12; ++day) {
        char date[16];
        // The leading zero makes the order of the texts equal the order of the days; without it
        // "2024-05-9" would sort after "2024-05-12".
        std::snprintf(date, sizeof date, "2024-05-%02d", day);
        save(b, "daily", date, date, "body");
    }
    save(b, "weekly", "2024-05-06", "2024-05-12", "w");
    struct Case {
        std::string args;
        std::size_t count;
    } cases[] = {
        {R"({"input":{"reportType":"daily"}})", 10},
        {R"({"input":{"reportType":"daily","limit":null}})", 10},
        {R"({"input":{"reportType":"daily","limit":7}})", 7},
        {R"({"input":{"reportType":"daily","limit":0}})", 0},
        {R"({"input":{"reportType":"daily","limit":-1}})", 12},
        {R"({"input":{"reportType":"weekly","limit":5}})", 1},
        {R"({"input":{"reportType":"monthly","limit":5}})", 0},
    };
    // A missing limit and null both give 10 rows, 0 gives none and -1 gives all twelve. A kind
    // that was never saved gives an empty list, not an error.
    for (const auto& c : cases) EXPECT_EQ(listed_starts(b, c.args).size(), c.count) << c.args;
    auto first_three = listed_starts(b, R"({"input":{"reportType":"daily","limit":3}})");
    EXPECT_EQ(first_three, (std::vector<std::string>{"2024-05-12", "2024-05-11", "2024-05-10"}));
}

TEST(StoredReports, RefusedInputs) {
    Backend b;
    // A missing input, a missing field and a wrong type each have their own wording. 3000000000 is
    // a whole number but exceeds the i32 maximum of 2147483647, so it is reported as an invalid
    // value and not as an invalid type.
    const testing::ErrorCase cases[] = {
        {"save_ai_report", R"({})",
         "invalid args `input` for command `save_ai_report`: command "
         "save_ai_report missing required key input"},
        {"save_ai_report", R"({"input":{"reportType":"daily","startDate":"a","endDate":"b"}})",
         "invalid args `input` for command `save_ai_report`: missing field `content`"},
        {"get_ai_report", R"({"input":{"reportType":1,"startDate":"a","endDate":"b"}})",
         "invalid args `input` for command `get_ai_report`: invalid type: integer `1`, expected a "
         "string"},
        {"list_ai_reports", R"({"input":{"reportType":"daily","limit":1.5}})",
         "invalid args `input` for command `list_ai_reports`: invalid type: floating point `1.5`, "
         "expected i32"},
        {"list_ai_reports", R"({"input":{"reportType":"daily","limit":3000000000}})",
         "invalid args `input` for command `list_ai_reports`: invalid value: integer "
         "`3000000000`, expected i32"},
    };
    testing::expect_errors(b, cases);
}

TEST(StoredReports, APoisonedLockAnswersItsOwnText) {
    Backend b;
    try {
        // The guard is destroyed while the exception unwinds the block, and that is what poisons
        // the lock for the commands below.
        auto guard = b.state().db.lock();
        throw std::runtime_error("a holder fails");
    } catch (const std::runtime_error&) {
    }
    const std::string poisoned =
        "Lock error: 获取数据库锁失败: poisoned lock: another task failed inside";
    // The arguments are complete and well typed, so decoding passes and the lock is the first
    // thing that can fail.
    const testing::ErrorCase cases[] = {
        {"save_ai_report",
         R"({"input":{"reportType":"d","startDate":"a","endDate":"b","content":"c"}})", poisoned},
        {"get_ai_report", R"({"input":{"reportType":"d","startDate":"a","endDate":"b"}})",
         poisoned},
        {"list_ai_reports", R"({"input":{"reportType":"d"}})", poisoned},
        {"compute_insights", "{}", poisoned},
        {"compute_insights", "{}", poisoned},
    };
    testing::expect_errors(b, cases);
}

TEST(StoredReports, AFailingStatementIsADatabaseError) {
    Backend b;
    // With the table renamed, the listing's own statement fails in SQLite, whose message must come
    // through behind the prefix.
    testing::run_sql(b, "ALTER TABLE ai_reports RENAME TO ai_reports_gone");
    auto r = b.call("list_ai_reports", R"({"input":{"reportType":"d"}})");
    EXPECT_EQ(r.error(), "Database error: no such table: ai_reports");
}

TEST(ComputeInsights, AnswersTheSummaryOfTodayInKeyOrder) {
    Backend b;
    auto r = b.call("compute_insights");
    ASSERT_TRUE(r.ok) << r;
    // A new database holds the Inbox project only, created today.
    static const std::regex shape(
        R"(\{"risks":\{"longBlockedActions":\[\],"inboxCount":0,"staleProjects":\[\],"overdueActions":\[\],"longWaitingActions":\[\]\},)"
        R"("projectHealth":\[\{"projectId":1,"projectName":"Inbox","projectColor":"#6B7280","completedCount":0,"createdCount":0,"blockedCount":0,"progressCount":0,"prevCompletedCount":0,"healthStatus":"stale","trend":"stable"\}\],)"
        R"("efficiency":\{"weekdayDistribution":\[0,0,0,0,0,0,0\],"weeklyThroughput":\[(\{"weekLabel":"\d\d-\d\d-\d\d-\d\d","count":0\},?){4}\],)"
        R"("avgLifecycleDays":0\.0,"avgBlockerResolveDays":0\.0,"doneCount":0,"droppedCount":0\},"recentProgress":\[\]\})");
    // The week labels depend on today and are matched by form only. An Inbox without actions
    // counts as stale with a stable trend, and the throughput has exactly four weeks even when
    // nothing was done.
    EXPECT_TRUE(std::regex_match(r.json, shape)) << r.json;
}

}  // namespace
}  // namespace kelmora
