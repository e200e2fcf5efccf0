import { describe, expect, test } from "vitest";
import { groupDoneByPeriod } from "./done_periods";

// A local moment: 2024-05-15 is a Wednesday.
const at = (y: number, m: number, d: number, h = 12, mi = 0) => new Date(y, m - 1, d, h, mi);

describe("done periods", () => {
  // Wednesday 15 May 2024, local noon; the UTC and local days agree in the test's zone at noon.
  const now = at(2024, 5, 15, 12);
  const utcDate = (d: Date) => d.toISOString().slice(0, 10);
  const a = (id: number, completed: string | null) => ({ id, completed_at: completed });
  test("splits by today, yesterday, this week, this month and earlier", () => {
    const groups = groupDoneByPeriod(
      [
        a(1, `${utcDate(now)} 10:00:00`),
        a(2, `${utcDate(at(2024, 5, 14))} 10:00:00`),
        a(3, `${utcDate(at(2024, 5, 13))} 10:00:00`),
        a(4, "2024-05-02 10:00:00"),
        a(5, "2024-04-30 10:00:00"),
        a(6, null),
      ],
      now,
    );
    expect(groups.map((g) => [g.key, g.label, g.actions.map((x) => x.id)])).toEqual([
      ["today", "今天", [1]],
      ["yesterday", "昨天", [2]],
      ["thisWeek", "本周", [3]],
      ["thisMonth", "本月", [4]],
      ["earlier", "更早", [5, 6]],
    ]);
  });
  test("on a Monday, Sunday is yesterday and Saturday is not this week", () => {
    const monday = at(2024, 5, 20, 12);
    const keys = groupDoneByPeriod(
      [a(1, `${utcDate(at(2024, 5, 19))} 09:00:00`), a(2, `${utcDate(at(2024, 5, 18))} 09:00:00`)],
      monday,
    ).map((g) => [g.key, g.actions.map((x) => x.id)]);
    expect(keys).toEqual([
      ["yesterday", [1]],
      ["thisMonth", [2]],
    ]);
  });
});
