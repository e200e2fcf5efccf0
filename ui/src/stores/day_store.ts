// The current day, UTC and local, and the current minute, as the open page knows them. Screens
// that show anything relative to today read them here, so that they all turn to the next day
// together while the page stays open (`useDayClock` moves them on).
import { create } from "zustand";
import { todayLocal, todayUtc } from "@/lib/dates";

export interface DayState {
  utc: string;
  local: string;
  // Whole minutes since 1970, for the few texts that count hours and days from a moment (days
  // waited); a subscriber of the dates alone hears nothing of it.
  minute: number;
  refresh(now?: Date): void;
}

const minuteOf = (d: Date) => Math.floor(d.getTime() / 60_000);

export const useDayStore = create<DayState>()((set, get) => ({
  utc: todayUtc(),
  local: todayLocal(),
  minute: minuteOf(new Date()),
  refresh(now = new Date()) {
    const next = { utc: todayUtc(now), local: todayLocal(now), minute: minuteOf(now) };
    const held = get();
    if (next.utc !== held.utc || next.local !== held.local || next.minute !== held.minute) set(next);
  },
}));
