// The rules of today's three focus slots, apart from their drawing.
import { FOCUS_SLOTS, type Action, type FocusSlot } from "@/ipc";
import { matchesActionSearch } from "@/lib/action_search";
import { LOCAL_SETTING_KEYS, readLocalSetting, writeLocalSetting } from "@/lib/local_settings";
import type { ActionWithSubtasks } from "@/stores";

export const LAST_VISIT_KEY = LOCAL_SETTING_KEYS.lastVisitDate;

// The action each slot's card shows, in slot order: the first of today's focus actions that
// holds that slot.
export function slotOwners<A extends { focus_slot: string | null }>(
  todayFocus: readonly A[],
): { slot: FocusSlot; action: A | undefined }[] {
  return FOCUS_SLOTS.map((slot) => ({ slot, action: todayFocus.find((a) => a.focus_slot === slot) }));
}

export interface FocusFields {
  id: number;
  parent_id: number | null;
  focus_slot: string | null;
  focus_date: string | null;
}

export function isInFocus(a: FocusFields | undefined, today: string): boolean {
  return !!a && !!a.focus_slot && a.focus_date === today;
}

// The first slot that none of today's focus actions holds.
export function freeSlot(todayFocus: readonly FocusFields[]): FocusSlot | null {
  const held = new Set(todayFocus.map((a) => a.focus_slot));
  return FOCUS_SLOTS.find((s) => !held.has(s)) ?? null;
}

export type FocusButton =
  | { ownerId: number; mode: "clear" }
  | { ownerId: number; mode: "set"; slot: FocusSlot }
  | { ownerId: number; mode: "replace" };

// What the focus button of a row does. A subtask's button acts for its parent (`owner` is the
// parent found among the top-level actions, or undefined when it is not there).
export function focusButton(
  action: FocusFields,
  owner: FocusFields | undefined,
  todayFocus: readonly FocusFields[],
  today: string,
): FocusButton {
  const ownerId = action.parent_id ?? action.id;
  const who = action.parent_id == null ? action : owner;
  if (isInFocus(who, today)) return { ownerId, mode: "clear" };
  const slot = freeSlot(todayFocus);
  return slot ? { ownerId, mode: "set", slot } : { ownerId, mode: "replace" };
}

// The number a slot shows: "mit2" -> 2; anything else counts as 0.
export function slotNumber(slot: string | null): number {
  const i = FOCUS_SLOTS.indexOf(slot as FocusSlot);
  return i < 0 ? 0 : i + 1;
}

// The subtasks a card or a session entry lists: every one but the dropped (done ones stay).
export function shownSubtasks(list: readonly Action[] | undefined): Action[] {
  return (list ?? []).filter((s) => s.status !== "dropped");
}

// "done / shown", or null when nothing is listed.
export function subtaskCounter(shown: readonly Action[]): string | null {
  if (shown.length === 0) return null;
  return `${shown.filter((s) => s.status === "done").length}/${shown.length}`;
}

// The card identifiers of a drop that swaps two slots: only two different filled cards (whose
// identifiers are action ids) swap; an empty card is "empty-<slot>".
export function slotSwap(activeId: string | number, overId: string | number | null | undefined) {
  if (overId == null || overId === activeId) return null;
  const a = Number.parseInt(String(activeId), 10);
  const b = Number.parseInt(String(overId), 10);
  return Number.isNaN(a) || Number.isNaN(b) ? null : ([a, b] as const);
}

// The actions a slot may be given: the actionable ones with their open subtasks, minus those
// already holding a slot today (one with a slot of an earlier day stays), filtered by the search.
export function slotCandidates(
  entries: readonly ActionWithSubtasks[],
  search: string,
  today: string,
): ActionWithSubtasks[] {
  return entries.filter(
    (e) => !(e.action.focus_slot !== null && e.action.focus_date === today) && matchesActionSearch(e, search),
  );
}

type DateStorage = Pick<Storage, "getItem" | "setItem">;

// Whether this is the first check of `today` in this web view; records it. The date is written
// before anything else happens, so the day's carry-over is asked for at most once whatever its
// outcome. Without a usable storage every check counts as the first (the carry-over is harmless
// to repeat).
export function claimFirstVisit(storage: DateStorage | null, today: string): boolean {
  if (readLocalSetting(LAST_VISIT_KEY, storage) === today) return false;
  // A refused or missing storage: as if it were the first.
  writeLocalSetting(LAST_VISIT_KEY, today, storage);
  return true;
}
