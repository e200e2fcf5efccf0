/*
 * Holds four fixed system prompts and builds the user messages that go with them: rewriting a
 * title, a note or a progress record, and splitting free text into tasks. The builders label the
 * values one after another and close with the request itself. Optional context that is missing or
 * empty leaves no line behind, whereas the data a request is about is shown even when empty. The
 * prompts and builders depend on each other, since the rules refer to the labels, lists and date
 * that the builders write.
 */
#include "ai/prompts.hpp"

#include "ai/dump.hpp"
#include "util.hpp"

namespace kelmora::ai {

// The closing rule asks for the bare title because the answer is meant as the text itself;
// clean_ai_reply in the service code removes the label named here, and enclosing quotes, when a
// model adds them anyway.
const std::string_view TITLE_SYSTEM_PROMPT =
    "你是一个任务管理助手。将用户的任务标题改写为清晰、简洁、可执行的动作描述。\n"
    "\n"
    "规则：\n"
    "- 以动词开头（如：修复、实现、设计、调研、联系、准备、完成、更新、审核）\n"
    "- 保持简短（不超过 30 个字）\n"
    "- 保留用户原始意图，不要臆造信息\n"
    "- 如果提供了备注或项目名称，利用它们来理解上下文\n"
    "- 如果原标题已经足够清晰，保持不变\n"
    "\n"
    "【重要】你的回复必须只包含优化后的标题文本本身，不要包含任何前缀（如\"优化后的标题：\"）、引号、"
    "解释或其他额外内容。";

// Unlike the title and progress rules, these let the model add something of its own when the note
// is very short: guiding questions or points to confirm, but no invented facts.
const std::string_view NOTES_SYSTEM_PROMPT =
    "你是一个任务管理助手。优化任务的备注/描述，使其更加结构化和有用。\n"
    "\n"
    "规则：\n"
    "- 保留用户原始信息，不要臆造新内容\n"
    "- 将零散信息组织为清晰的结构（如步骤、要点）\n"
    "- 如果备注过于简短，根据标题和项目上下文适当补充提示性问题或待确认事项\n"
    "- 使用简洁的要点格式，避免冗长段落\n"
    "- 使用纯文本格式，不要使用 Markdown 语法\n"
    "\n"
    "【重要】你的回复必须只包含优化后的备注文本本身，不要包含任何前缀（如\"优化后的备注：\"）、引号、"
    "解释或其他额外内容。";

const std::string_view PROGRESS_SYSTEM_PROMPT =
    "你是一个任务管理助手。润色用户的进度记录，使其更加清晰流畅。\n"
    "\n"
    "规则：\n"
    "- 保留用户原始信息和意图，不要臆造新内容\n"
    "- 修正语法错误和不通顺的表达\n"
    "- 适当改善措辞，使表达更加专业简洁\n"
    "- 如果内容已经很好，保持不变\n"
    "- 使用纯文本格式，不要使用 Markdown 语法\n"
    "\n"
    "【重要】你的回复必须只包含优化后的进度记录文本本身，不要包含任何前缀、引号、解释或其他额外内容。";

// Sets the contract for the JSON answer: the camelCase field names, the allowed status and energy
// values, and null for what is uncertain. Whoever reads the answer must use the same names.
// Projects and persons can only be matched by the IDs that build_dump_parse_prompt lists, and
// words such as "明天" only be turned into dates by the current day it gives.
const std::string_view DUMP_PARSE_SYSTEM_PROMPT =
    "你是一个任务解析助手。将用户的一段随意输入解析为多条结构化任务。\n"
    "\n"
    "规则：\n"
    "- 从用户文本中识别出所有隐含的任务/待办事项\n"
    "- 每条任务的标题以动词开头（如：修复、实现、设计、调研、联系、准备、完成、更新、审核、跟进）\n"
    "- 标题保持简短（不超过 30 个字）\n"
    "- 只从用户原文中提取信息，不要臆造\n"
    "- 不确定的字段设为 null\n"
    "\n"
    "字段说明（注意使用 camelCase 格式）：\n"
    "- title: 清晰、可执行的任务标题\n"
    "- projectId: 匹配到的项目 ID（根据提供的项目列表语义匹配），不确定则 null\n"
    "- status: \"inbox\"（模糊想法）| \"ready\"（有明确下一步）| \"waiting\"（等待他人），默认 "
    "\"inbox\"\n"
    "- energy: \"high\"（大任务/复杂）| \"medium\"（一般任务）| \"low\"（小事/快速处理）\n"
    "- dueDate: 截止日期（YYYY-MM-DD 格式），从文本中提取\"周五前\"、\"月底\"等时间表述，null 则无\n"
    "- plannedDate: 计划执行日期（YYYY-MM-DD 格式），从\"明天做\"、\"下周一\"等表述提取，null 则无\n"
    "- waitingForPersonId: 等待的人员 ID（根据提供的人员列表匹配），不确定则 null\n"
    "- notes: 原文中有补充信息但不适合放标题的内容，null 则无\n"
    "\n"
    "【重要】你的回复必须是一个纯 JSON 数组，不要包含 ```json 标记、解释或其他任何额外内容。";

namespace {
// Treats an empty text like a missing one, so no label is left without a value. White space alone
// still counts as given.
bool given(const std::optional<std::string>& v) {
    return v && !v->empty();
}
}  // namespace

// With title "A", empty notes and project "P" the message has the title line, the project line and
// the request, but no notes line.
std::string build_title_prompt(const std::string& title, const std::optional<std::string>& notes,
                               const std::optional<std::string>& project_name) {
    std::string out = "任务标题：" + title;
    if (given(notes))
        out += "\n备注：" + *notes;
    if (given(project_name))
        out += "\n所属项目：" + *project_name;
    out += "\n\n请优化这个任务标题。";
    return out;
}

std::string build_notes_prompt(const std::string& title, const std::optional<std::string>& notes,
                               const std::optional<std::string>& project_name) {
    std::string out = "任务标题：" + title;
    // The note is what gets rewritten here, so its line stays even without one and says so, where
    // the title request would drop it.
    out += "\n当前备注：" + (given(notes) ? *notes : std::string("（空）"));
    if (given(project_name))
        out += "\n所属项目：" + *project_name;
    out += "\n\n请优化这个任务的备注。";
    return out;
}

// Background comes first and the record to polish last, under a heading of its own, so that the
// model does not take an earlier record for the one to rewrite.
std::string build_progress_prompt(const std::string& content, const std::string& action_title,
                                  const std::optional<std::string>& action_notes,
                                  const std::optional<std::string>& project_name,
                                  const std::vector<std::string>& history) {
    std::string out = "所属任务：" + action_title;
    if (given(action_notes))
        out += "\n任务备注：" + *action_notes;
    if (given(project_name))
        out += "\n所属项目：" + *project_name;
    if (!history.empty()) {
        out += "\n\n历史进度记录：";
        // Numbered from 1 in the order given; nothing is sorted or limited here.
        for (std::size_t i = 0; i < history.size(); ++i) out += cat("\n", i + 1, ". ", history[i]);
    }
    out += "\n\n需要优化的进度记录：\n" + content;
    out += "\n\n请润色这条进度记录。";
    return out;
}

std::string build_dump_parse_prompt(const std::string& text,
                                    const std::vector<DumpProjectInfo>& projects,
                                    const std::vector<DumpPersonInfo>& persons,
                                    const std::string& today) {
    // The current day leads the message because the due and planned dates are worked out from it.
    std::string out = "今天日期：" + today + "\n\n";
    out += "【可用项目列表】\n";
    for (const auto& p : projects) {
        out += cat("- ID:", p.id, " 名称:", p.name);
        if (given(p.description))
            out += " 描述:" + *p.description;
        // The line ends only after the optional description, so a project stays on one line as
        // long as its own texts hold no line break.
        out += '\n';
    }
    // States outright that there is nothing to choose from, rather than leaving a bare heading;
    // the person list below does the same.
    if (projects.empty())
        out += "（无项目）\n";
    out += '\n';
    out += "【可用人员列表】\n";
    for (const auto& p : persons) out += cat("- ID:", p.id, " 名称:", p.name, "\n");
    if (persons.empty())
        out += "（无人员）\n";
    out += '\n';
    // The user's text follows the lists unaltered, with the request after it.
    out += "【用户输入】\n" + text + "\n\n";
    out += "请将以上输入解析为结构化任务 JSON 数组。";
    return out;
}

}  // namespace kelmora::ai
