// The detail panel, the face that screens and the frame import it through.
export { ActionDetailPanel, DETAIL_COLUMN } from "./action_detail_panel";
export { openedFrom } from "./panel_focus";
