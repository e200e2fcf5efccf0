// Some 30,000 characters of a report as a chat service writes one: sections with a heading, a
// paragraph and a list, now and then a quote and a code block.
export function reportText(size) {
  const parts = ["# 工作复盘报告\n"];
  let length = parts[0].length;
  for (let s = 1; length < size; s++) {
    const section = [
      `## 第 ${s} 部分：项目进展与下一步`,
      `本部分回顾第 ${s} 组任务的**完成情况**与遇到的问题，并给出 \`下一步\` 的建议。整体节奏稳定，个别任务因等待他人而推迟。`,
      [1, 2, 3, 4, 5].map((i) => `- 任务 ${s}.${i}：完成了*关键*的一步，耗时约 ${i} 小时，剩余工作已拆分。`).join("\n"),
      s % 4 === 0 ? "> 提醒：等待超过 7 天的事项需要跟进。" : "",
      s % 6 === 0 ? "```\n进度 = 已完成 / 总数\n```" : "",
    ]
      .filter(Boolean)
      .join("\n\n");
    parts.push(section);
    length += section.length + 2;
  }
  return parts.join("\n\n");
}

// The last line of the streamed report, by which a bench sees the whole report shown.
export const REPORT_END = "报告到此结束";
