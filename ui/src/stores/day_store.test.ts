import { describe, expect, it } from "vitest";
import { useDayStore } from "./day_store";

describe("DayStore", () => {
  it("tells its subscribers of a new date or minute only, never of the same again", () => {
    const heard: string[] = [];
    const stop = useDayStore.subscribe((s) => heard.push(`${s.utc} ${s.minute}`));
    const at = (iso: string) => useDayStore.getState().refresh(new Date(iso));
    at("2025-01-15T23:59:10Z");
    at("2025-01-15T23:59:40Z");
    at("2025-01-16T00:00:05Z");
    stop();
    const minute = (iso: string) => Math.floor(Date.parse(iso) / 60_000);
    expect(heard).toEqual([
      `2025-01-15 ${minute("2025-01-15T23:59:00Z")}`,
      `2025-01-16 ${minute("2025-01-16T00:00:00Z")}`,
    ]);
  });
});
