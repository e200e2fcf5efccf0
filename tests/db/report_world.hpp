/*
 * Fills a test database on construction with projects, nested actions, blockers and progress notes
 * whose stamps lie on both sides of the week's edges, so that a report over the week has to tell
 * rows inside from rows outside. Rows are added in order of dependence: the handle that one call
 * returns for a project, person or action links later rows to it. A test then calls collect() with
 * a report type and two dates and gets the figures for that range from the same database.
 */
#pragma once
// A few weeks of actions, blockers, waits and progress notes around the week of 2024-05-06 to
// 2024-05-12, built through the store functions.
#include <gtest/gtest.h>

#include "db/reports.hpp"
#include "support/store_db.hpp"

namespace kelmora::testing {

// The world every test here reads. Times are UTC stamps as the program writes them.
struct ReportWorld {
    StoreDb db;
    ReportWorld() {
        auto web = db.project("官网改版", 1, "2024-01-01 00:00:00");
        auto quarter = db.project("季度报告", 2, "2024-01-01 00:00:00");
        auto zhang = db.person("张三");

        // Created before the week but completed inside it, so the two stamps give different
        // answers to whether it belongs to the week.
        auto home = db.action({.title = "设计首页",
                               .project = web,
                               .status = db::actions::ActionStatus::done,
                               .created = "2024-05-01 09:00:00",
                               .completed = "2024-05-10 23:30:00"});
        auto notes = db.action({.title = "写周会纪要",
                                .status = db::actions::ActionStatus::done,
                                .created = "2024-05-07 08:00:00",
                                .completed = "2024-05-08 10:00:00"});
        // Touches both edges: created in the first second of the week, completed on its last day.
        // As plain text '2024-05-12 18:00:00' is greater than '2024-05-12', so an end test that
        // compares the whole stamp with the bare date would lose it.
        db.action({.title = "切图",
                   .parent = home,
                   .status = db::actions::ActionStatus::done,
                   .created = "2024-05-06 00:00:00",
                   .completed = "2024-05-12 18:00:00"});
        // Created 22 days before 2024-05-12 but waiting for only 10, which tells a wait counted
        // from waiting_since from one counted from created.
        auto supplier = db.action({.title = "联系供应商",
                                   .project = quarter,
                                   .status = db::actions::ActionStatus::waiting,
                                   .created = "2024-04-20 10:00:00",
                                   .person = zhang,
                                   .waiting_since = "2024-05-02 09:00:00"});
        // Given neither a person nor a waiting_since, so created is the only stamp set here.
        db.action({.title = "等审批",
                   .status = db::actions::ActionStatus::waiting,
                   .created = "2024-04-25 10:00:00"});
        // The wait starts on the day after the week ends, although the action was created before
        // the week.
        db.action({.title = "等回复",
                   .project = quarter,
                   .status = db::actions::ActionStatus::waiting,
                   .created = "2024-05-03 10:00:00",
                   .person = zhang,
                   .waiting_since = "2024-05-13 08:00:00"});
        auto deploy = db.action({.title = "部署服务器",
                                 .project = web,
                                 .status = db::actions::ActionStatus::blocked,
                                 .created = "2024-04-28 12:00:00"});
        auto tidy =
            db.action({.title = "整理数据", .project = quarter, .created = "2024-05-09 14:00:00"});
        db.action({.title = "整理子项", .parent = tidy, .created = "2024-05-11 07:00:00"});
        db.action({.title = "旧任务",
                   .status = db::actions::ActionStatus::done,
                   .created = "2024-04-01 10:00:00",
                   .completed = "2024-04-30 10:00:00"});
        // One second before the week starts; together with the child created at 00:00:00 it pins
        // down the lower edge.
        db.action({.title = "准备材料",
                   .project = quarter,
                   .status = db::actions::ActionStatus::ready,
                   .created = "2024-05-05 23:59:59"});
        db.action({.title = "已放弃",
                   .status = db::actions::ActionStatus::dropped,
                   .created = "2024-05-08 16:00:00"});
        auto code = db.action({.title = "写代码",
                               .project = web,
                               .status = db::actions::ActionStatus::doing,
                               .created = "2024-04-15 10:00:00"});
        db.action({.title = "等子项",
                   .parent = supplier,
                   .status = db::actions::ActionStatus::waiting,
                   .created = "2024-05-02 10:00:00",
                   .waiting_since = "2024-05-03 10:00:00"});
        // Needed only as the blocking action of a blocker further down, and removed once that
        // blocker exists.
        auto temp = db.action({.title = "临时", .created = "2024-04-01 10:00:00"});

        db.blocker(
            {.action = deploy, .description = "等待机房上架", .created = "2024-05-08 14:00:00"});
        db.blocker({.action = deploy,
                    .type = db::blockers::BlockerType::action,
                    .description = "依赖接口",
                    .created = "2024-05-01 00:00:00",
                    .blocking_action = code});
        // Created after the week ends, and the one blocker here with an expected date.
        db.blocker({.action = deploy,
                    .type = db::blockers::BlockerType::action,
                    .description = "等临时任务",
                    .created = "2024-05-13 06:00:00",
                    .blocking_action = temp,
                    .expected = "2024-05-20"});
        db.blocker({.action = home,
                    .type = db::blockers::BlockerType::resource,
                    .description = "缺设计稿",
                    .created = "2024-05-07 09:00:00",
                    .resolved = "2024-05-09 10:00:00"});
        // Open when the week starts and resolved on its sixth day, while the blocker before it is
        // both created and resolved within the week.
        db.blocker({.action = code,
                    .type = db::blockers::BlockerType::decision,
                    .description = "需要决定框架",
                    .created = "2024-04-20 10:00:00",
                    .resolved = "2024-05-11 12:00:00"});
        db.blocker(
            {.action = tidy, .description = "不在阻塞状态", .created = "2024-04-15 10:00:00"});
        // The blocking action goes; its blocker stays without a blocking action.
        db.remove_action(temp);

        db.progress(home, "完成了初稿", "2024-05-09");
        // Dated on the last day of the week, four days after its action was completed; the next
        // note falls on the day before the week starts.
        db.progress(notes, "记录要点", "2024-05-12");
        db.progress(supplier, "电话沟通", "2024-05-05");
    }

    db::reports::ReportData collect(const std::string& type, const std::string& start,
                                    const std::string& end) {
        auto data = db::reports::collect_report_data(db.connection(), type, start, end);
        EXPECT_TRUE(data) << (data ? "" : data.error().text());
        // EXPECT_TRUE does not end the test, so a failed result must not be dereferenced here; the
        // caller gets empty data instead.
        return data ? *data : db::reports::ReportData{};
    }
};

}  // namespace kelmora::testing
