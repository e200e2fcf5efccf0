import { describe, expect, test } from "vitest";
import { groupLogsByDay, logTimeOfDay } from "./reminder_log_days";

// A local moment: 2024-05-15 is a Wednesday.
const at = (y: number, m: number, d: number, h = 12, mi = 0) => new Date(y, m - 1, d, h, mi);

describe("reminder log days", () => {
  test("groups by local day in the order held, across pages", () => {
    const now = at(2024, 5, 15, 9);
    const logs = [
      { id: 1, triggered_at: "2024-05-15 08:00:00" },
      { id: 2, triggered_at: "2024-05-14 23:59:00" },
      { id: 3, triggered_at: "2024-05-13 10:00:00" },
      { id: 4, triggered_at: "2024-05-13 09:00:00" },
    ];
    expect(groupLogsByDay(logs, now).map((g) => [g.label, g.logs.map((l) => l.id)])).toEqual([
      ["今天", [1]],
      ["昨天", [2]],
      ["2024-05-13", [3, 4]],
    ]);
    expect(logTimeOfDay("2024-05-13 09:07:33")).toBe("09:07");
    expect(logTimeOfDay("2024-05-13")).toBe("");
  });
});
