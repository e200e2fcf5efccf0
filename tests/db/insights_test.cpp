// Insight statistics of Sunday 2024-03-10 over seven weeks of history, against figures worked
// out by hand.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include "db/insight_world.hpp"
#include "db/insights.hpp"
#include "base/local_time.hpp"
#include "util.hpp"

namespace kelmora {
namespace {

using db::insights::compute_insight_summary;
using db::insights::date_offset_text;
using db::insights::InsightSummary;
using testing::InsightWorld;
using testing::StoreDb;

using Strings = std::vector<std::string>;

std::string or_null(const std::optional<std::string>& o) {
    return o ? *o : "null";
}

InsightSummary summary_of(StoreDb& db, const std::string& today) {
    auto s = compute_insight_summary(db.connection(), today);
    EXPECT_TRUE(s) << (s ? "" : s.error().text());
    return s ? *s : InsightSummary{};
}

TEST(InsightSummary, RisksOfTheDay) {
    InsightWorld w;
    auto r = summary_of(w.db, "2024-03-10").risks;
    EXPECT_EQ(r.inboxCount, 2);  // the inbox subtask is not counted

    // A blocked subtask is listed; one action with two old blockers twice; exactly 7 days counts,
    // 6 days and 14 hours does not.
    Strings blocked;
    for (const auto& b : r.longBlockedActions)
        blocked.push_back(cat(b.title, "|", or_null(b.projectName), "|", b.blockedDays, "|",
                              b.blockerType, "|", b.blockerDescription));
    EXPECT_EQ(blocked,
              (Strings{"配置DNS|官网改版|11|decision|等待域名", "部署|官网改版|9|external|等待机房",
                       "部署|官网改版|7|resource|缺预算"}));

    Strings stale;
    for (const auto& p : r.staleProjects)
        stale.push_back(cat(p.projectName, "|", p.daysSinceActivity));
    EXPECT_EQ(stale, (Strings{"闲置项目|20"}));

    // Due today, empty, and subtasks are not overdue.
    Strings overdue;
    for (const auto& a : r.overdueActions)
        overdue.push_back(
            cat(a.title, "|", or_null(a.projectName), "|", a.dueDate, "|", a.overdueDays));
    EXPECT_EQ(overdue, (Strings{"旧报告|季度报告|2024-02-20|19", "收件1|null|2024-03-07|3",
                                "写文档|官网改版|2024-03-09|1"}));

    Strings waiting;
    for (const auto& a : r.longWaitingActions)
        waiting.push_back(cat(a.title, "|", or_null(a.personName), "|", a.waitingDays));
    EXPECT_EQ(waiting, (Strings{"等很久|null|38", "汇总|张三|9"}));
}

TEST(InsightSummary, ProjectHealthOverTheTwoWindows) {
    InsightWorld w;
    auto health = summary_of(w.db, "2024-03-10").projectHealth;
    Strings rows;
    for (const auto& h : health)
        rows.push_back(cat(h.projectName, "|", or_null(h.projectColor), "|", h.completedCount, ",",
                           h.createdCount, ",", h.blockedCount, ",", h.progressCount, ",",
                           h.prevCompletedCount, "|", h.healthStatus, "|", h.trend));
    // In sort order, the schema's Inbox first; the completed project is not listed. A completion
    // on the first day of the current window counts there only.
    EXPECT_EQ(
        rows,
        (Strings{"Inbox|#6B7280|0,0,0,0,0|stale|stable", "官网改版|#ff0000|2,3,1,2,1|active|up",
                 "季度报告|null|0,1,0,1,1|slowing|down", "闲置项目|null|0,0,0,0,0|stale|stable"}));
}

TEST(InsightSummary, EfficiencyOfTheLastMonth) {
    InsightWorld w;
    auto e = summary_of(w.db, "2024-03-10").efficiency;
    EXPECT_EQ(e.weekdayDistribution, (std::vector<std::int32_t>{1, 1, 0, 0, 0, 2, 3}));
    Strings weeks;
    for (const auto& t : e.weeklyThroughput) weeks.push_back(cat(t.weekLabel, " ", t.count));
    EXPECT_EQ(weeks, (Strings{"02-12-02-18 0", "02-19-02-25 2", "02-26-03-03 1", "03-04-03-10 2"}));
    // (5 + 5.5 + 7 + 2 + 10 + 1/12 + 1) / 7 and (2.5 + 1.25) / 2
    EXPECT_NEAR(e.avgLifecycleDays, (30.5 + 1.0 / 12) / 7, 1e-6);
    EXPECT_NEAR(e.avgBlockerResolveDays, 1.875, 1e-6);
    EXPECT_EQ(e.doneCount, 7);
    EXPECT_EQ(e.droppedCount, 1);
}

TEST(InsightSummary, RecentProgressNewestFirstWithinFifteenDays) {
    InsightWorld w;
    Strings rows;
    for (const auto& p : summary_of(w.db, "2024-03-10").recentProgress)
        rows.push_back(
            cat(p.actionTitle, "|", or_null(p.projectName), "|", p.content, "|", p.occurredAt));
    EXPECT_EQ(rows,
              (Strings{"首页|官网改版|上线|2024-03-10", "汇总|季度报告|初稿完成|2024-03-08",
                       "杂事|null|处理完毕|2024-03-04", "部署|官网改版|联系机房|2024-02-25"}));
}

TEST(InsightSummary, AtMostFiftyProgressNotes) {
    StoreDb db;
    auto a = db.action({.title = "a"});
    for (int day = 1; day <= 10; ++day)
        for (int i = 0; i < 6; ++i)
            db.progress(a, cat("n", day), cat("2024-03-", day < 10 ? "0" : "", day));
    auto recent = summary_of(db, "2024-03-10").recentProgress;
    ASSERT_EQ(recent.size(), 50u);
    EXPECT_EQ(recent.front().occurredAt, "2024-03-10");
    EXPECT_EQ(recent.back().occurredAt, "2024-03-02");  // the six of 03-01 fall off first
}

TEST(InsightSummary, AnEmptyDatabase) {
    StoreDb db;
    db.sql("DELETE FROM projects");
    auto s = summary_of(db, "2025-01-03");
    EXPECT_EQ(s.risks.inboxCount, 0);
    EXPECT_TRUE(s.risks.longBlockedActions.empty() && s.risks.staleProjects.empty() &&
                s.risks.overdueActions.empty() && s.risks.longWaitingActions.empty());
    EXPECT_TRUE(s.projectHealth.empty());
    EXPECT_TRUE(s.recentProgress.empty());
    EXPECT_EQ(s.efficiency.weekdayDistribution, std::vector<std::int32_t>(7, 0));
    Strings labels;
    for (const auto& t : s.efficiency.weeklyThroughput) {
        labels.push_back(t.weekLabel);
        EXPECT_EQ(t.count, 0);
    }
    // The year is not shown.
    EXPECT_EQ(labels, (Strings{"12-07-12-13", "12-14-12-20", "12-21-12-27", "12-28-01-03"}));
    EXPECT_EQ(s.efficiency.avgLifecycleDays, 0.0);
    EXPECT_EQ(s.efficiency.avgBlockerResolveDays, 0.0);
}

TEST(InsightSummary, ATodayThatIsNotADate) {
    // The windows then end on the local date; the day figures compare with the text as given.
    StoreDb quiet;
    auto s = summary_of(quiet, "not-a-date");
    auto today = local_date_today();
    EXPECT_EQ(s.efficiency.weeklyThroughput.back().weekLabel,
              cat(date_offset_text(today, -6).substr(5), "-", today.substr(5)));

    // Any due date sorts before the text, and its overdue days cannot be computed: no action
    // counts as overdue, and the rest of the summary stands.
    InsightWorld w;
    auto read = compute_insight_summary(w.db.connection(), "not-a-date");
    ASSERT_TRUE(read) << read.error().text();
    EXPECT_TRUE(read->risks.overdueActions.empty());
}

// The averages are the one part allowed to fail: any failure there reads as 0.
TEST(InsightSummary, FailingAveragesReadAsZero) {
    InsightWorld w;
    // Refuse the AVG() function, so that exactly the two average statements fail to prepare.
    sqlite3_set_authorizer(
        w.db.connection().raw(),
        [](void*, int action, const char*, const char* name, const char*, const char*) {
            return action == SQLITE_FUNCTION && std::string_view(name) == "avg" ? SQLITE_DENY
                                                                                : SQLITE_OK;
        },
        nullptr);
    auto e = summary_of(w.db, "2024-03-10").efficiency;
    EXPECT_EQ(e.avgLifecycleDays, 0.0);
    EXPECT_EQ(e.avgBlockerResolveDays, 0.0);
    EXPECT_EQ(e.doneCount, 7);
    EXPECT_EQ(e.droppedCount, 1);
}

TEST(DateOffsetText, CalendarArithmetic) {
    struct Case {
        std::string today;
        int days;
        std::string expected;
    } cases[] = {
        {"2024-03-10", -14, "2024-02-25"}, {"2024-03-10", -30, "2024-02-09"},
        {"2024-03-01", -1, "2024-02-29"},  {"2023-03-01", -1, "2023-02-28"},
        {"2025-01-03", -6, "2024-12-28"},  {"2024-12-31", 1, "2025-01-01"},
        {"2024-03-10", 0, "2024-03-10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(date_offset_text(c.today, c.days), c.expected) << c.today << " " << c.days;
    for (auto bad : {"", "2024-02-30", "2024/03/10", "tomorrow"})
        EXPECT_EQ(date_offset_text(bad, 1), date_offset_text(local_date_today(), 1)) << bad;
}

}  // namespace
}  // namespace kelmora
