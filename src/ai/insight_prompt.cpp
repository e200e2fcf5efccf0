/*
 * Turns work statistics computed elsewhere into the user message that asks for an insight summary,
 * and holds the fixed system message that goes with it. The builder appends to one string in four
 * blocks: current risks, project health, recent progress and efficiency. Apart from a cap of seven
 * weekdays nothing is filtered, sorted or checked here, so the windows named in the headings (7,
 * 14 and 30 days) must already hold in the data passed in. Small local helpers supply the
 * fallbacks and short forms used in the lines.
 */
#include "ai/insight_prompt.hpp"

#include <cstdio>
#include <optional>

#include "util.hpp"

namespace kelmora::ai::prompts {

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const without it would be private to this source file and other users would fail to link.
const std::string_view kInsightSystemPrompt =
    "你是一个项目管理顾问。根据用户提供的结构化工作数据，生成简洁的洞察总结。\n"
    "\n"
    "输出格式要求（使用 Markdown）：\n"
    "\n"
    "## 现状概括\n"
    "用 2-3 句话总结当前工作状态和整体节奏。\n"
    "\n"
    "## 关键发现\n"
    "列出 2-3 个最值得注意的模式或问题，每条附具体数据。\n"
    "\n"
    "## 行动建议\n"
    "针对发现给出 2-3 条具体可执行的建议。\n"
    "\n"
    "规则：\n"
    "- 使用 Markdown 格式\n"
    "- 基于数据说话，不要臆造信息\n"
    "- 建议要具体（引用项目名、天数等），不要泛泛而谈\n"
    "- 如果数据显示一切正常，如实反映\n"
    "- 用中文输出";

namespace {

// Position 0 is Monday, so the weekday counts read against this table must start on Monday too.
constexpr std::string_view kWeekdayNames[] = {"周一", "周二", "周三", "周四",
                                              "周五", "周六", "周日"};

// These are std::string, not string views, because or_text hands back a reference: a temporary
// made from a literal would be gone once the statement ends.
const std::string kNoProject = "未分配";
const std::string kUnknownPerson = "未知";

// Returns a reference to one of its arguments, so both must outlive the use of the result. Only a
// missing value takes the fallback; a present but empty one is shown as empty.
const std::string& or_text(const std::optional<std::string>& value, const std::string& fallback) {
    return value ? *value : fallback;
}

// A trend other than exactly "up" or "down", the empty text included, counts as flat.
std::string_view arrow(std::string_view trend) {
    if (trend == "up")
        return "↑";
    if (trend == "down")
        return "↓";
    return "→";
}

std::string one_decimal(double value) {
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%.1f", value);
    return std::string(buf, static_cast<std::size_t>(n));
}

// Month and day of a "YYYY-MM-DD" date; a shorter text is shown whole.
std::string_view short_date(std::string_view date) {
    // Characters 5 to 9 are kept: "2024-03-15" gives "03-15", and so does a longer timestamp that
    // starts with that date.
    return date.size() >= 10 ? date.substr(5, 5) : date;
}

}  // namespace

std::string build_insight_prompt(const db::insights::InsightSummary& s) {
    const auto& r = s.risks;
    std::string out = "请基于以下工作数据生成洞察总结。\n\n";
    out += "【风险与瓶颈 - 实时状态】\n";
    out += cat("Inbox 积压: ", r.inboxCount, " 项\n");

    // The figure is the size of the list printed below it, so the two agree. An empty list reads
    // "0 项", which is why the risk lists need no placeholder line as the later blocks do.
    out += cat("长期阻塞任务 (>7天): ", r.longBlockedActions.size(), " 项\n");
    for (const auto& a : r.longBlockedActions)
        out += cat("  - [", or_text(a.projectName, kNoProject), "] ", a.title, " (阻塞 ",
                   a.blockedDays, " 天, 类型: ", a.blockerType, ", 原因: ", a.blockerDescription,
                   ")\n");
    out += cat("过期任务: ", r.overdueActions.size(), " 项\n");
    for (const auto& a : r.overdueActions)
        out += cat("  - [", or_text(a.projectName, kNoProject), "] ", a.title, " (过期 ",
                   a.overdueDays, " 天)\n");
    out += cat("停滞项目 (>14天无活动): ", r.staleProjects.size(), " 个\n");
    for (const auto& p : r.staleProjects)
        out += cat("  - ", p.projectName, " (", p.daysSinceActivity, "天无活动)\n");
    out += cat("长期等待 (>7天): ", r.longWaitingActions.size(), " 项\n");
    for (const auto& a : r.longWaitingActions)
        out += cat("  - ", a.title, " (等待: ", or_text(a.personName, kUnknownPerson), ", ",
                   a.waitingDays, " 天)\n");

    out += "\n【项目健康度 - 最近14天】\n";
    if (s.projectHealth.empty())
        out += "（无活跃项目）\n";
    for (const auto& h : s.projectHealth)
        out +=
            cat("- ", h.projectName, " [", h.healthStatus, "]: 完成 ", h.completedCount, ", 新增 ",
                h.createdCount, ", 阻塞 ", h.blockedCount, ", 进度记录 ", h.progressCount,
                ", 趋势 ", arrow(h.trend), " (上期完成 ", h.prevCompletedCount, ")\n");

    out += "\n【近期进度记录 - 最近14天】\n";
    if (s.recentProgress.empty())
        out += "（无）\n";
    for (const auto& p : s.recentProgress)
        out += cat("- [", or_text(p.projectName, kNoProject), "] ", p.actionTitle, " → ", p.content,
                   " (", short_date(p.occurredAt), ")\n");

    const auto& e = s.efficiency;
    out += "\n【效率模式 - 最近30天】\n";
    out += "完成分布: ";
    // The bound of 7 keeps the index inside kWeekdayNames if more counts arrive; fewer counts just
    // print fewer days, as in "周一: 3项, 周二: 0项".
    for (std::size_t i = 0; i < e.weekdayDistribution.size() && i < 7; ++i) {
        if (i > 0)
            out += ", ";
        out += cat(kWeekdayNames[i], ": ", e.weekdayDistribution[i], "项");
    }
    out += "\n周吞吐量趋势: ";
    // Weeks are joined in the order given, so the arrows read as a trend only when the list runs
    // from oldest to newest.
    for (std::size_t i = 0; i < e.weeklyThroughput.size(); ++i) {
        if (i > 0)
            out += " → ";
        out += cat(e.weeklyThroughput[i].weekLabel, " ", e.weeklyThroughput[i].count, "项");
    }
    out += cat("\n平均任务生命周期: ", one_decimal(e.avgLifecycleDays), " 天\n");
    out += cat("阻塞器平均解决时间: ", one_decimal(e.avgBlockerResolveDays), " 天\n");
    out += cat("完成 vs 放弃: ", e.doneCount, " : ", e.droppedCount, "\n");
    out += "\n请基于以上数据生成洞察总结。";
    return out;
}

}  // namespace kelmora::ai::prompts
