// The status forms and the detail panel's status bar, the face the row menu and the panel use.
export { BlockerForm } from "./blocker_form";
export { DetailStatusBar } from "./detail_status_bar";
export { WaitingForForm } from "./waiting_for_form";
