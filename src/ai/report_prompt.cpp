/*
 * Builds both messages of a work report. The system message is a fixed text with the report type's
 * word set into it. The user message opens with the period and the counts, then lists tasks,
 * progress, blockers and waiting items through one shared section helper, and ends with the
 * request. The type word appears in both messages and comes from the same function, so they cannot
 * ask for different reports as long as both get the same type.
 */
#include "ai/report_prompt.hpp"

#include <optional>

#include "util.hpp"

namespace kelmora::ai::prompts {

namespace {

using db::reports::ReportData;

// The system prompt is split where the type word belongs, so "daily" yields "…生成结构化的日报。" followed
// by the format rules.
constexpr std::string_view kSystemBefore =
    "你是一个高效的工作复盘助手。根据用户提供的任务管理数据，生成结构化的";
constexpr std::string_view kSystemAfter =
    "。\n"
    "\n"
    "输出格式要求（使用 Markdown）：\n"
    "\n"
    "## 总结\n"
    "用 2-3 句话概括这段时间的主要工作重心和整体节奏。\n"
    "\n"
    "## 完成的工作\n"
    "按项目分组列出已完成的任务。如果有相关进度记录，在任务下简要提及关键进展。没有完成任务时写\"无"
    "\"。\n"
    "\n"
    "## 新增的任务\n"
    "按项目分组列出新增的任务，反映工作输入。没有新增任务时写\"无\"。\n"
    "\n"
    "## 阻塞与等待\n"
    "列出当前所有活跃的阻塞器和等待事项，标注持续时间。对每个活跃阻塞项，分析其紧迫程度（是否超期、"
    "阻塞时间是否过长），并给出具体建议。没有时写\"无\"。\n"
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
    "- 用中文输出";

// The result refers to one of the two arguments, so the fallback must be a lasting string such as
// the constants below, not a literal. A present but empty value is returned as it is.
const std::string& or_text(const std::optional<std::string>& value, const std::string& fallback) {
    return value ? *value : fallback;
}

const std::string kNoProject = "未分配项目";
const std::string kUnknownPerson = "未知";
const std::string kUnknownTime = "未知时间";
const std::string kNoDate = "未设定";

// One list section: its heading, one entry per item (or "（无）"), and a blank line after it
// unless it is the last section.
template <class Item, class Line>
void section(std::string& out, std::string_view heading, const std::vector<Item>& items,
             Line&& line, bool last = false) {
    // The heading brings its own line break. The callback returns nothing: it writes to the same
    // string through its capture, so an item may take more than one line.
    out += heading;
    if (items.empty())
        out += "（无）\n";
    for (const auto& item : items) line(item);
    if (!last)
        out += '\n';
}

}  // namespace

std::string_view report_type_word(std::string_view report_type) {
    return report_type == "daily" ? "日报" : "周报";
}

std::string build_report_system_prompt(std::string_view report_type) {
    return cat(kSystemBefore, report_type_word(report_type), kSystemAfter);
}

std::string build_report_prompt(const ReportData& d) {
    // A view of a string literal, so it stays valid down to the closing sentence.
    const auto word = report_type_word(d.report_type);
    const auto& n = d.counts;
    std::string out = cat("请生成 ", word, " (", d.start_date, " ~ ", d.end_date, ")\n\n");
    // Two kinds of figures stand side by side: the first line counts what happened within the
    // period, the second how many tasks are in each state now. They need not add up.
    out += cat("【状态概览】\n期间完成: ", n.completed_count, " 项 | 期间新增: ", n.created_count,
               " 项\n当前状态: 收件箱 ", n.inbox, " | 待办 ", n.ready, " | 进行中 ", n.doing,
               " | 阻塞 ", n.blocked, " | 等待 ", n.waiting, "\n\n");

    section(out, "【已完成的任务】\n", d.completed, [&](const auto& a) {
        out += cat("- [", or_text(a.project_name, kNoProject), "] ", a.title, "\n");
    });
    section(out, "【新增的任务】\n", d.created, [&](const auto& a) {
        out += cat("- [", or_text(a.project_name, kNoProject), "] ", a.title, "\n");
    });
    section(out, "【进度记录】\n", d.progress, [&](const auto& p) {
        out += cat("- [", or_text(p.project_name, kNoProject), "] ", p.action_title, " → ",
                   p.content, "\n");
    });
    section(out, "【新增阻塞器】\n", d.new_blockers, [&](const auto& b) {
        // Only the presence of a resolution time matters here; its value is not shown. A blocker
        // both added and resolved in the period therefore reads "已解决".
        out += cat("- ", b.description, " (类型: ", b.blocker_type,
                   ", 状态: ", b.resolved_at ? "已解决" : "未解决",
                   ") → 影响任务: ", b.action_title, "\n");
    });
    section(out, "【已解决阻塞器】\n", d.resolved_blockers, [&](const auto& b) {
        out += cat("- ", b.description, " → 影响任务: ", b.action_title, "\n");
    });
    section(out, "【当前活跃阻塞（快照）】\n", d.active_blockers, [&](const auto& b) {
        // A blocker that is another task is named by that task's title, as in "依赖「设计评审」". The
        // presence test must come before the dereference; without a title, or for other types, the
        // description is used.
        std::string reason = b.blocker_type == "action" && b.blocking_action_title
                                 ? cat("依赖「", *b.blocking_action_title, "」")
                                 : b.description;
        // An active blocker takes two lines, the second indented so that it reads as part of the
        // first.
        out += cat("- [", or_text(b.project_name, kNoProject), "] ", b.action_title, " — 阻塞 ",
                   b.blocked_days, " 天\n");
        out += cat("  类型: ", b.blocker_type, " | 原因: ", reason,
                   " | 预期解决: ", or_text(b.expected_resolve_date, kNoDate), "\n");
    });
    // Passed as the last section because the closing sentence brings its own leading line break; a
    // blank line from the section as well would leave two.
    section(
        out, "【等待中的事项】\n", d.waiting,
        [&](const auto& w) {
            out += cat("- ", w.title, " (等待: ", or_text(w.person_name, kUnknownPerson),
                       ", 自: ", or_text(w.waiting_since, kUnknownTime), ")\n");
        },
        true);
    out += cat("\n请基于以上数据生成", word, "。");
    return out;
}

}  // namespace kelmora::ai::prompts
