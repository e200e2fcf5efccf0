// Every sidebar entry: its route, its label and the title its page shows (the chromium and the
// real-window suites both walk them).
export const ROUTES = [
  ["/today", "今天", "今天"],
  ["/inbox", "收件箱", "收件箱"],
  ["/waiting", "等待", "等待中"],
  ["/blocked", "阻塞", "阻塞"],
  ["/done", "已完成", "已完成"],
  ["/reminder-logs", "提醒记录", "提醒记录"],
  ["/projects", "项目", "项目"],
  ["/collections", "项目集", "项目集"],
  ["/people", "人员", "人员"],
  ["/ai", "AI 助手", "AI 助手"],
  ["/help", "帮助", "帮助中心"],
  ["/settings", "设置", "设置"],
];
