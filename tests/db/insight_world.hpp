/*
 * Fills a store with a fixed history whose statistics on Sunday 2024-03-10 can be checked by hand.
 * The constructor does it all: projects and a person, then actions, then blockers and progress
 * notes, because later rows need the ids returned by earlier ones. Many rows sit on or just beside
 * the edge of a window or limit, and one row often feeds several figures, so a changed date can
 * move counts, averages and lists together. Day counts run to the midnight that opens 2024-03-10.
 */
#pragma once
// Seven weeks of projects, actions, blockers, waits and progress notes before Sunday 2024-03-10,
// built through the store functions. The comments give the figures worked out by hand.
#include "support/store_db.hpp"

namespace kelmora::testing {

struct InsightWorld {
    StoreDb db;
    InsightWorld() {
        using db::actions::ActionStatus;
        using db::blockers::BlockerType;
        using db::projects::ProjectStatus;
        // The schema's Inbox project (sort order -1) is active too; created 9 days ago.
        db.sql("UPDATE projects SET created_at = '2024-03-01 00:00:00' WHERE id = 1");
        auto web =
            db.project("官网改版", 1, "2024-01-01 00:00:00", ProjectStatus::active, "#ff0000");
        auto quarter = db.project("季度报告", 2, "2024-02-01 00:00:00");
        // Nothing is attached to it, so its creation is its last activity. Inbox, at 9 days, stays
        // out of the stale list.
        db.project("闲置项目", 3, "2024-02-19 00:00:00");  // idle for 20 days: stale
        // Left out of the project health rows, though the action finished in it below still counts
        // towards the efficiency figures.
        auto done_project =
            db.project("已完成项目", 4, "2023-01-01 00:00:00", ProjectStatus::completed);
        auto zhang = db.person("张三");

        // Completions: 03-10 Sun, 02-25 Sun (first day of the current window), 02-11 Sun (first
        // day of the previous one), 02-10 Sat (in the 31 days only), 02-08 (outside everything).
        auto home = db.action({.title = "首页",
                               .project = web,
                               .status = ActionStatus::done,
                               .created = "2024-03-05 09:00:00",
                               .completed = "2024-03-10 09:00:00"});  // 5.0 days
        db.action({.title = "导航",
                   .project = web,
                   .status = ActionStatus::done,
                   .created = "2024-02-20 00:00:00",
                   .completed = "2024-02-25 12:00:00"});  // 5.5 days
        // The previous window runs from 02-11 to 02-24, so this is the one earlier completion
        // counted for its project.
        db.action({.title = "页脚",
                   .project = web,
                   .status = ActionStatus::done,
                   .created = "2024-02-04 08:00:00",
                   .completed = "2024-02-11 08:00:00"});  // 7.0 days
        // A day too early for the previous window, but the 31 days begin on 02-09, so it still
        // counts in the weekdays and the average lifecycle.
        db.action({.title = "老功能",
                   .project = web,
                   .status = ActionStatus::done,
                   .created = "2024-02-08 10:00:00",
                   .completed = "2024-02-10 10:00:00"});  // 2.0 days
        // One day before the 31 days begin; its 38 days of life would pull the average up visibly
        // if it were counted.
        db.action({.title = "更老的",
                   .project = web,
                   .status = ActionStatus::done,
                   .created = "2024-01-01 00:00:00",
                   .completed = "2024-02-08 10:00:00"});
        auto deploy = db.action({.title = "部署",
                                 .project = web,
                                 .status = ActionStatus::blocked,
                                 .created = "2024-02-15 00:00:00"});
        // No project is given here, yet the expected risk line shows the one of its parent.
        auto dns = db.action({.title = "配置DNS",
                              .parent = deploy,
                              .status = ActionStatus::blocked,
                              .created = "2024-02-16 00:00:00"});
        auto docs = db.action({.title = "写文档",
                               .project = web,
                               .status = ActionStatus::ready,
                               .created = "2024-02-26 10:00:00",
                               .due = "2024-03-09"});  // overdue 1 day
        auto due_today = db.action({.title = "今日截止",
                                    .project = web,
                                    .status = ActionStatus::doing,
                                    .created = "2024-02-10 00:00:00",
                                    .due = "2024-03-10"});
        // Nine days late but a subtask, so it is not listed as overdue. Its creation does count:
        // with those of 02-26 and 03-05 it makes the three created in the current window for 官网改版.
        db.action({.title = "子任务过期",
                   .parent = docs,
                   .status = ActionStatus::ready,
                   .created = "2024-02-27 00:00:00",
                   .due = "2024-03-01"});
        // Empty text sorts before any date, so a bare comparison with today would take this for
        // overdue.
        db.action({.title = "空截止",
                   .project = web,
                   .status = ActionStatus::ready,
                   .created = "2024-02-01 00:00:00",
                   .due = ""});

        auto figures = db.action({.title = "季度数据",
                                  .project = quarter,
                                  .status = ActionStatus::done,
                                  .created = "2024-02-10 10:00:00",
                                  .completed = "2024-02-20 10:00:00"});  // Tue, 10.0 days
        // From 02-29 08:00 to 03-10 00:00 is 9 days and 16 hours; the fraction is dropped.
        auto summary = db.action({.title = "汇总",
                                  .project = quarter,
                                  .status = ActionStatus::waiting,
                                  .created = "2024-02-15 00:00:00",
                                  .person = zhang,
                                  .waiting_since = "2024-02-29 08:00:00"});  // 9 days
        auto approval = db.action({.title = "审批",
                                   .project = quarter,
                                   .status = ActionStatus::waiting,
                                   .created = "2024-03-01 00:00:00",
                                   .waiting_since = "2024-03-03 12:00:00"});  // 6.5 days
        // Waits 38 days, as long as the longest one listed, but a subtask is not reported.
        db.action({.title = "等子项",
                   .parent = summary,
                   .status = ActionStatus::waiting,
                   .created = "2024-02-16 00:00:00",
                   .waiting_since = "2024-02-01 00:00:00"});
        db.action({.title = "待定",
                   .project = quarter,
                   .status = ActionStatus::waiting,
                   .created = "2024-02-17 00:00:00"});  // no start
        // No status is given, and it counts as inbox: with 收件1 it makes the expected 2.
        db.action({.title = "旧报告",
                   .project = quarter,
                   .created = "2024-02-01 00:00:00",
                   .due = "2024-02-20"});  // inbox, overdue 19 days

        // Created before the 31 days and updated within them, so the update time is what counts it
        // as dropped in the period.
        db.action({.title = "放弃的",
                   .status = ActionStatus::dropped,
                   .created = "2024-02-01 00:00:00",
                   .updated = "2024-03-05 10:00:00"});
        db.action({.title = "早放弃",
                   .status = ActionStatus::dropped,
                   .created = "2023-12-01 00:00:00",
                   .updated = "2024-01-01 10:00:00"});
        auto inbox =
            db.action({.title = "收件1", .created = "2024-02-01 00:00:00", .due = "2024-03-07"});
        db.action({.title = "收件子项", .parent = inbox, .created = "2024-02-01 00:00:00"});
        // Belongs to no project, so the Inbox project's row stays at zero. Its 1/12 day shows that
        // the average keeps fractions.
        auto chores = db.action({.title = "杂事",
                                 .status = ActionStatus::done,
                                 .created = "2024-03-04 07:00:00",
                                 .completed = "2024-03-04 09:00:00"});  // Mon, 2 hours
        db.action({.title = "等很久",
                   .status = ActionStatus::waiting,
                   .created = "2024-01-01 00:00:00",
                   .waiting_since = "2024-02-01 00:00:00"});  // 38 days, nobody named
        db.action({.title = "别处完成",
                   .project = done_project,
                   .status = ActionStatus::done,
                   .created = "2024-03-01 00:00:00",
                   .completed = "2024-03-02 00:00:00"});  // Sat; counted, project not listed

        db.blocker({.action = deploy, .description = "等待机房", .created = "2024-02-29 15:00:00"});
        db.blocker({.action = dns,
                    .type = BlockerType::decision,
                    .description = "等待域名",
                    .created = "2024-02-28 00:00:00"});
        db.blocker({.action = deploy,
                    .type = BlockerType::resource,
                    .description = "缺预算",
                    .created = "2024-03-03 00:00:00"});  // exactly 7 days
        // Ten hours short of 7 days, so this action is listed for two of its three blockers.
        db.blocker({.action = deploy, .description = "刚出现", .created = "2024-03-03 10:00:00"});
        db.blocker({.action = due_today,
                    .description = "已解决一",
                    .created = "2024-02-20 00:00:00",
                    .resolved = "2024-02-22 12:00:00"});  // 2.5 days
        db.blocker({.action = approval,
                    .description = "已解决二",
                    .created = "2024-03-01 00:00:00",
                    .resolved = "2024-03-02 06:00:00"});  // 1.25 days
        // Resolved before the 31 days. Its 9 days would turn the average of 2.5 and 1.25 from
        // 1.875 into 4.25.
        db.blocker({.action = docs,
                    .description = "早解决",
                    .created = "2024-01-01 00:00:00",
                    .resolved = "2024-01-10 00:00:00"});
        db.blocker({.action = docs,
                    .description = "未阻塞的动作",
                    .created = "2024-01-01 00:00:00"});  // the action is not blocked

        db.progress(home, "上线", "2024-03-10");
        db.progress(summary, "初稿完成", "2024-03-08");
        db.progress(chores, "处理完毕", "2024-03-04");
        // Exactly 14 days back, the first day still shown and counted.
        db.progress(deploy, "联系机房", "2024-02-25");
        // One day too early: it is neither among the recent notes nor in the progress count of its
        // project.
        db.progress(figures, "收集数据", "2024-02-24");
    }
};

}  // namespace kelmora::testing
