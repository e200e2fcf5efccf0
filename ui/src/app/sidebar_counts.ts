// The sidebar's four badge counts, taken over the top-level actions only.
import type { Action } from "@/ipc";

export interface SidebarCounts {
  inbox: number;
  waiting: number;
  blocked: number;
  people: number;
}

export function sidebarCounts(actions: readonly Action[]): SidebarCounts {
  let inbox = 0;
  let waiting = 0;
  let blocked = 0;
  const people = new Set<number>();
  for (const a of actions) {
    if (a.status === "inbox" && a.project_id == null) inbox++;
    else if (a.status === "blocked") blocked++;
    else if (a.status === "waiting") {
      waiting++;
      if (a.waiting_for_person_id != null) people.add(a.waiting_for_person_id);
    }
  }
  return { inbox, waiting, blocked, people: people.size };
}
