// The rules of today's three focus slots, apart from their drawing.
import type { Action } from "@/ipc";
import { matchesActionSearch } from "@/lib/action_search";
import { SLOTS, type Slot } from "@/lib/action_labels";
import { LOCAL_SETTING_KEYS, readLocalSetting, writeLocalSetting } from "@/lib/local_settings";
import type { ActionWithSubtasks } from "@/stores";

export const LAST_VISIT_KEY = LOCAL_SETTING_KEYS.lastVisitDate;

// The action each slot's card shows, in slot order: the first of today's focus actions that
// holds that slot.
export function slotOwners<A extends { focus_slot: string | null }>(
  todayFocus: readonly A[],
): { slot: Slot; action: A | undefined }[] {
  return SLOTS.map((slot) => ({ slot, action: todayFocus.find((a) => a.focus_slot === slot) }));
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
