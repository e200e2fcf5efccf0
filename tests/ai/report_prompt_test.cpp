// The two messages of a report request, byte for byte.
#include <gtest/gtest.h>

#include "ai/report_prompt.hpp"
#include "db/report_world.hpp"

namespace kelmora {
namespace {

using ai::prompts::build_report_prompt;
using ai::prompts::build_report_system_prompt;
using db::actions::ActionStatus;
using testing::ReportWorld;
using testing::StoreDb;

// Checks the user and system messages built for daily and weekly reports. The data comes from a
// test database where a whole user message is compared, and is filled by hand where a single rule
// is at stake. build_report_prompt writes the data's sections in a fixed order, while
// build_report_system_prompt needs just the type; both choose between 日报 and 周报 by it. Whole
// messages are compared exactly, so wording, blank lines and the absent final line feed are part
// of the check.
TEST(ReportPrompt, ADayWithOneCompletionAndAFullInbox) {
    StoreDb db;
    // No status is given for these three, and they count as inbox items. Created before the day,
    // they raise the inbox number to 3 and leave the number of new tasks at 0.
    for (auto title : {"一", "二", "三"})
        db.action({.title = title, .created = "2024-05-01 08:00:00"});
    // Created the day before and finished on the day, so it is listed as completed and not as new.
    db.action({.title = "写周会纪要",
               .status = ActionStatus::done,
               .created = "2024-05-09 08:00:00",
               .completed = "2024-05-10 09:15:00"});
    // Start and end are the same date, and a completion at 09:15 is still inside: the end day
    // counts beyond its midnight.
    auto data =
        db::reports::collect_report_data(db.connection(), "daily", "2024-05-10", "2024-05-10");
    ASSERT_TRUE(data);
    EXPECT_EQ(build_report_prompt(*data),
              "请生成 日报 (2024-05-10 ~ 2024-05-10)\n"
              "\n"
              "【状态概览】\n"
              "期间完成: 1 项 | 期间新增: 0 项\n"
              "当前状态: 收件箱 3 | 待办 0 | 进行中 0 | 阻塞 0 | 等待 0\n"
              "\n"
              "【已完成的任务】\n"
              "- [未分配项目] 写周会纪要\n"
              "\n"
              "【新增的任务】\n"
              "（无）\n"
              "\n"
              "【进度记录】\n"
              "（无）\n"
              "\n"
              "【新增阻塞器】\n"
              "（无）\n"
              "\n"
              "【已解决阻塞器】\n"
              "（无）\n"
              "\n"
              "【当前活跃阻塞（快照）】\n"
              "（无）\n"
              "\n"
              "【等待中的事项】\n"
              "（无）\n"
              "\n"
              "请基于以上数据生成日报。");
}

TEST(ReportPrompt, AWeekWithEveryKindOfLine) {
    ReportWorld w;
    auto data = w.collect("weekly", "2024-05-06", "2024-05-12");
    // One entry can stand in two sections: 切图 is both completed and new, and 缺设计稿 is both a new
    // and a resolved blocker. 部署服务器 has three active blockers and so three entries, yet the
    // overview counts one blocked task. A missing person, time or expected date gets a word of its
    // own (未知, 未知时间, 未设定), and a day count below zero is written as it is.
    EXPECT_EQ(build_report_prompt(data),
              "请生成 周报 (2024-05-06 ~ 2024-05-12)\n"
              "\n"
              "【状态概览】\n"
              "期间完成: 3 项 | 期间新增: 5 项\n"
              "当前状态: 收件箱 1 | 待办 1 | 进行中 1 | 阻塞 1 | 等待 3\n"
              "\n"
              "【已完成的任务】\n"
              "- [官网改版] 切图\n"
              "- [官网改版] 设计首页\n"
              "- [未分配项目] 写周会纪要\n"
              "\n"
              "【新增的任务】\n"
              "- [季度报告] 整理子项\n"
              "- [季度报告] 整理数据\n"
              "- [未分配项目] 已放弃\n"
              "- [未分配项目] 写周会纪要\n"
              "- [官网改版] 切图\n"
              "\n"
              "【进度记录】\n"
              "- [未分配项目] 写周会纪要 → 记录要点\n"
              "- [官网改版] 设计首页 → 完成了初稿\n"
              "\n"
              "【新增阻塞器】\n"
              "- 等待机房上架 (类型: external, 状态: 未解决) → 影响任务: 部署服务器\n"
              "- 缺设计稿 (类型: resource, 状态: 已解决) → 影响任务: 设计首页\n"
              "\n"
              "【已解决阻塞器】\n"
              "- 需要决定框架 → 影响任务: 写代码\n"
              "- 缺设计稿 → 影响任务: 设计首页\n"
              "\n"
              "【当前活跃阻塞（快照）】\n"
              "- [官网改版] 部署服务器 — 阻塞 11 天\n"
              "  类型: action | 原因: 依赖「写代码」 | 预期解决: 未设定\n"
              "- [官网改版] 部署服务器 — 阻塞 3 天\n"
              "  类型: external | 原因: 等待机房上架 | 预期解决: 未设定\n"
              "- [官网改版] 部署服务器 — 阻塞 -1 天\n"
              "  类型: action | 原因: 等临时任务 | 预期解决: 2024-05-20\n"
              "\n"
              "【等待中的事项】\n"
              "- 等审批 (等待: 未知, 自: 未知时间)\n"
              "- 联系供应商 (等待: 张三, 自: 2024-05-02 09:00:00)\n"
              "- 等子项 (等待: 未知, 自: 2024-05-03 10:00:00)\n"
              "\n"
              "请基于以上数据生成周报。");
}

TEST(ReportPrompt, TheTypeWordIsDailyOnlyForExactlyDaily) {
    const std::string daily_first_line =
        "你是一个高效的工作复盘助手。根据用户提供的任务管理数据，生成结构化的日报。\n";
    // The message is cut to the length of the expected line, which ends in a line feed, so nothing
    // may stand between the type word and the end of that line.
    EXPECT_EQ(build_report_system_prompt("daily").substr(0, daily_first_line.size()),
              daily_first_line);
    // There is no trimming, case folding or error: a capital letter, a trailing blank, an unknown
    // type and an empty one take the weekly wording.
    for (auto type : {"weekly", "Daily", "DAILY", "daily ", "monthly", ""}) {
        auto system = build_report_system_prompt(type);
        EXPECT_NE(system.find("生成结构化的周报。\n"), std::string::npos) << type;
        // Only the type is set and the lists stay empty, which is enough for the first and last
        // lines checked here.
        db::reports::ReportData data;
        data.report_type = type;
        auto user = build_report_prompt(data);
        EXPECT_TRUE(user.starts_with("请生成 周报 (")) << type;
        // The message ends with the full stop; a line feed after it would fail this check.
        EXPECT_TRUE(user.ends_with("\n\n请基于以上数据生成周报。")) << type;
    }
}

TEST(ReportPrompt, TheSystemMessageWholeForADailyReport) {
    // Some sentences run over two literals. Adjoining literals join with nothing between them, so
    // the message has no break there, and a line feed exists only where \n is written.
    EXPECT_EQ(build_report_system_prompt("daily"),
              "你是一个高效的工作复盘助手。根据用户提供的任务管理数据，生成结构化的日报。\n"
              "\n"
              "输出格式要求（使用 Markdown）：\n"
              "\n"
              "## 总结\n"
              "用 2-3 句话概括这段时间的主要工作重心和整体节奏。\n"
              "\n"
              "## 完成的工作\n"
              "按项目分组列出已完成的任务。如果有相关进度记录，在任务下简要提及关键进展。没有完成任"
              "务时写\"无\"。\n"
              "\n"
              "## 新增的任务\n"
              "按项目分组列出新增的任务，反映工作输入。没有新增任务时写\"无\"。\n"
              "\n"
              "## 阻塞与等待\n"
              "列出当前所有活跃的阻塞器和等待事项，标注持续时间。对每个活跃阻塞项，分析其紧迫程度（"
              "是否超期、阻塞时间是否过长），并给出具体建议。没有时写\"无\"。\n"
              "\n"
              "## 洞察与建议\n"
              "基于数据给出 2-3 条观察和建议：\n"
              "- 效率模式（哪个项目产出最多、任务完成节奏）\n"
              "- 风险提示（长期阻塞、等待超时、任务积压）\n"
              "- 行动建议（建议下一步优先处理什么）\n"
              "\n"
              "规则：\n"
              "- 使用 Markdown 格式\n"
              "- 保持客观、简洁\n"
              "- 基于数据分析，不要臆造信息\n"
              "- 如果某个时间段数据很少，如实反映即可\n"
              "- 用中文输出");
}

// Texts go in as stored: an empty project name gives empty brackets, a line feed in a title
// breaks its line.
TEST(ReportPrompt, TextsAreCopiedUnchanged) {
    db::reports::ReportData data;
    data.report_type = "daily";
    // A project name that is present but empty is not the same as none: this one gives [], while
    // the nullopt in the blocker below gives [未分配项目].
    data.completed.push_back({"两行\n标题", std::string(), "t"});
    // The absent expected date is written as 未设定, and a blocker of 0 days is listed like an older
    // one.
    data.active_blockers.push_back(
        {"说明", "action", "任务", std::nullopt, 0, std::nullopt, std::nullopt, "c"});
    auto user = build_report_prompt(data);
    // The two line feeds that end the searched text check that the blank line before the next
    // section follows right after the split title.
    EXPECT_NE(user.find("【已完成的任务】\n- [] 两行\n标题\n\n"), std::string::npos);
    EXPECT_NE(
        user.find(
            "- [未分配项目] 任务 — 阻塞 0 天\n  类型: action | 原因: 说明 | 预期解决: 未设定\n"),
        std::string::npos);
}

}  // namespace
}  // namespace kelmora
