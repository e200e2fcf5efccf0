// The action rows and lists, the face that screens and the frame import them through.
export { ActionList, actionGroupFrame, actionRows } from "./action_list";
export type { ActionListRow } from "./action_list";
export { dragAccessibility, dragCollision, useRowSensors } from "./drag";
export { OpenableRow, ownKeysOnly } from "./openable_row";
export { useRovingRows } from "./roving_rows";
export { PageInfoPopover, warmUpPageInfo } from "./page_info_popover";
export { SortableFrame, SortableItem } from "./sortable_frame";
export { SubtaskChecklist } from "./subtask_checklist";
