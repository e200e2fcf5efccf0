// What Today and Focus share: the slot rules, the pickers' parts and the preset dialog.
export {
  claimFirstVisit,
  focusButton,
  freeSlot,
  isInFocus,
  shownSubtasks,
  slotCandidates,
  slotNumber,
  slotOwners,
  slotSwap,
  subtaskCounter,
} from "./focus_slots";
export { PickerHint, PickerSearch, PickerSubtasks } from "./picker_parts";
export { PomodoroPresetDialog } from "./pomodoro_preset_dialog";
