// The accessible name of a button that opens a menu or a popover. The web engine reads such a
// button as a combo box, a word that tells a listener little; the name says what opens, after
// what the button shows or acts on, and, where it belongs to one record of several on the
// screen (a row's date), that record: "截止日期：未设置（写周报，打开日历）".
export const OPENS = {
  // A menu of things to do to the record.
  actions: "打开操作菜单",
  // A menu of the field's choices.
  options: "打开选项菜单",
  projects: "打开项目菜单",
  statuses: "打开状态菜单",
  calendar: "打开日历",
  colors: "打开调色板",
  icons: "打开图标面板",
  info: "打开说明面板",
} as const;

export function openerName(name: string, opens: string, owner?: string): string {
  return `${name}（${owner ? `${owner}，` : ""}${opens}）`;
}
