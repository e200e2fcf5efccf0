// The sidebar's four badge counts, taken over the top-level actions only.
import type { Action } from "@/ipc";
import {
  selectBlockedCount,
  selectInboxActions,
  selectWaitingActions,
  selectWaitingPersonCount,
} from "@/stores";

export interface SidebarCounts {
  inbox: number;
  waiting: number;
  blocked: number;
  people: number;
}

export function sidebarCounts(actions: Action[]): SidebarCounts {
  const s = { actions, subtasks: {} };
  return {
    inbox: selectInboxActions(s).length,
    waiting: selectWaitingActions(s).length,
    blocked: selectBlockedCount(s),
    people: selectWaitingPersonCount(s),
  };
}
