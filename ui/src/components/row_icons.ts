// The icons that every row of a list shows, as characters of the icon library's font (its
// code points). assets/row_icons.ttf holds just these: after a change here, make it again with
// scripts/row_icon_font.sh.
export const rowIcons = {
  calendar: "\ue063",
  check: "\ue06c",
  chevronDown: "\ue06d",
  chevronRight: "\ue06f",
  circleAlert: "\ue077",
  circleCheck: "\ue226",
  clock: "\ue087",
  ellipsis: "\ue0b6",
  flame: "\ue0d2",
  folder: "\ue0d7",
  gripVertical: "\ue0eb",
  listChecks: "\ue1d0",
  play: "\ue13c",
} as const;
