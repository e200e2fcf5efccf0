// The facts of a report period, read from a few weeks of actions, blockers, waits and progress
// notes around the week of 2024-05-06 to 2024-05-12.
#include <gtest/gtest.h>

#include "db/report_world.hpp"

namespace kelmora {
namespace {

using db::reports::ReportData;
using testing::ReportWorld;
using testing::StoreDb;

using Strings = std::vector<std::string>;
using Opt = std::optional<std::string>;

template <class T, class F>
Strings texts(const std::vector<T>& items, F field) {
    Strings out;
    for (const auto& item : items) out.push_back(field(item));
    return out;
}

std::string or_none(const Opt& o) {
    return o ? *o : "<none>";
}

TEST(ReportData, TheWeekHasEveryListAndCountWorkedOutByHand) {
    ReportWorld w;
    auto d = w.collect("weekly", "2024-05-06", "2024-05-12");
    EXPECT_EQ(d.report_type, "weekly");
    EXPECT_EQ(d.start_date, "2024-05-06");
    EXPECT_EQ(d.end_date, "2024-05-12");

    // A subtask counts; a completion at 23:30 UTC belongs to its UTC date.
    EXPECT_EQ(
        texts(d.completed,
              [](auto& a) { return a.title + "|" + or_none(a.project_name) + "|" + a.timestamp; }),
        (Strings{"切图|官网改版|2024-05-12 18:00:00", "设计首页|官网改版|2024-05-10 23:30:00",
                 "写周会纪要|<none>|2024-05-08 10:00:00"}));
    EXPECT_EQ(texts(d.created, [](auto& a) { return a.title + "|" + or_none(a.project_name); }),
              (Strings{"整理子项|季度报告", "整理数据|季度报告", "已放弃|<none>",
                       "写周会纪要|<none>", "切图|官网改版"}));
    EXPECT_EQ(texts(d.progress,
                    [](auto& p) {
                        return p.content + "|" + p.action_title + "|" + or_none(p.project_name) +
                               "|" + p.occurred_at;
                    }),
              (Strings{"记录要点|写周会纪要|<none>|2024-05-12",
                       "完成了初稿|设计首页|官网改版|2024-05-09"}));
    // Created and resolved in the week: in both lists.
    auto blocker_line = [](auto& b) {
        return b.description + "|" + b.action_title + "|" + b.blocker_type + "|" +
               or_none(b.created_at) + "|" + or_none(b.resolved_at);
    };
    EXPECT_EQ(texts(d.new_blockers, blocker_line),
              (Strings{"等待机房上架|部署服务器|external|2024-05-08 14:00:00|<none>",
                       "缺设计稿|设计首页|resource|2024-05-07 09:00:00|2024-05-09 10:00:00"}));
    EXPECT_EQ(texts(d.resolved_blockers, blocker_line),
              (Strings{"需要决定框架|写代码|decision|2024-04-20 10:00:00|2024-05-11 12:00:00",
                       "缺设计稿|设计首页|resource|2024-05-07 09:00:00|2024-05-09 10:00:00"}));
    // Only blockers of actions blocked now; one made after the week counts negative days, and the
    // one whose blocking action was deleted has no blocking title.
    EXPECT_EQ(texts(d.active_blockers,
                    [](auto& b) {
                        return b.description + "|" + b.blocker_type + "|" + b.action_title + "|" +
                               or_none(b.project_name) + "|" + std::to_string(b.blocked_days) +
                               "|" + or_none(b.expected_resolve_date) + "|" +
                               or_none(b.blocking_action_title) + "|" + b.created_at;
                    }),
              (Strings{"依赖接口|action|部署服务器|官网改版|11|<none>|写代码|2024-05-01 00:00:00",
                       "等待机房上架|external|部署服务器|官网改版|3|<none>|<none>|2024-05-08 "
                       "14:00:00",
                       "等临时任务|action|部署服务器|官网改版|-1|2024-05-20|<none>|2024-05-13 "
                       "06:00:00"}));
    // No start first; a wait that began after the end date is left out; subtasks are listed.
    EXPECT_EQ(texts(d.waiting,
                    [](auto& w) {
                        return w.title + "|" + or_none(w.person_name) + "|" +
                               or_none(w.waiting_since);
                    }),
              (Strings{"等审批|<none>|<none>", "联系供应商|张三|2024-05-02 09:00:00",
                       "等子项|<none>|2024-05-03 10:00:00"}));
    // The current counts take top-level actions only: the inbox subtask and the waiting subtask
    // are not counted, the wait that began after the end is.
    const auto& n = d.counts;
    EXPECT_EQ((std::vector<int>{n.completed_count, n.created_count, n.inbox, n.ready, n.doing,
                                n.blocked, n.waiting}),
              (std::vector<int>{3, 5, 1, 1, 1, 1, 3}));
}

TEST(ReportData, DailyPeriodsCoverOneStoredDate) {
    ReportWorld w;
    struct Case {
        std::string day;
        Strings completed, created, resolved;
        std::vector<int> blocked_days;
    } cases[] = {
        {"2024-05-10", {"设计首页"}, {}, {}, {9, 1, -3}},
        {"2024-05-11", {}, {"整理子项"}, {"需要决定框架"}, {10, 2, -2}},
        {"2024-05-13", {}, {}, {}, {12, 4, 0}},
    };
    for (const auto& c : cases) {
        auto d = w.collect("daily", c.day, c.day);
        auto title = [](auto& a) { return a.title; };
        EXPECT_EQ(texts(d.completed, title), c.completed) << c.day;
        EXPECT_EQ(texts(d.created, title), c.created) << c.day;
        EXPECT_EQ(texts(d.resolved_blockers, [](auto& b) { return b.description; }), c.resolved)
            << c.day;
        std::vector<int> days;
        for (const auto& b : d.active_blockers) days.push_back(b.blocked_days);
        EXPECT_EQ(days, c.blocked_days) << c.day;
        EXPECT_EQ(d.counts.completed_count, static_cast<int>(c.completed.size()));
        EXPECT_EQ(d.counts.created_count, static_cast<int>(c.created.size()));
    }
    // On 2024-05-13 the late wait has begun.
    EXPECT_EQ(w.collect("daily", "2024-05-13", "2024-05-13").waiting.size(), 4u);
}

TEST(ReportData, PeriodsWithoutActivityStillShowThePresent) {
    ReportWorld w;
    // A quiet period, and one whose start lies after its end.
    for (auto [start, end] :
         {std::pair{"2023-01-01", "2023-01-07"}, std::pair{"2024-05-12", "2024-05-06"}}) {
        auto d = w.collect("weekly", start, end);
        EXPECT_TRUE(d.completed.empty() && d.created.empty() && d.progress.empty() &&
                    d.new_blockers.empty() && d.resolved_blockers.empty())
            << start;
        EXPECT_EQ(d.counts.completed_count, 0);
        EXPECT_EQ(d.counts.created_count, 0);
        EXPECT_EQ(d.active_blockers.size(), 3u);
        EXPECT_EQ(d.counts.waiting, 3);
        EXPECT_EQ(d.counts.inbox, 1);
    }
}

TEST(ReportData, AnEndDateThatIsNotADateLeavesTheActiveBlockersOut) {
    StoreDb quiet;
    auto ok = db::reports::collect_report_data(quiet.connection(), "daily", "x", "not-a-date");
    ASSERT_TRUE(ok) << ok.error().text();
    EXPECT_TRUE(ok->active_blockers.empty());

    // Their days cannot be counted: they are left out, the rest of the report stands.
    ReportWorld w;
    auto read =
        db::reports::collect_report_data(w.db.connection(), "daily", "2024-05-06", "not-a-date");
    ASSERT_TRUE(read) << read.error().text();
    EXPECT_TRUE(read->active_blockers.empty());
    EXPECT_EQ(read->counts.waiting, 3);
}

}  // namespace
}  // namespace kelmora
