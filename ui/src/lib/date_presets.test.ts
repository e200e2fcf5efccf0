import { describe, expect, test } from "vitest";
import { datePresets, formatDateSlashes } from "./date_presets";

const local = (y: number, m: number, d: number, h = 10) => new Date(y, m - 1, d, h, 30);
const preset = (now: Date, label: string) => datePresets(now).find((p) => p.label === label)!.date;

describe("datePresets", () => {
  test.each([
    // [now, 下周一, 本周末]
    [local(2025, 1, 15), "2025-01-20", "2025-01-18"], // Wednesday
    [local(2025, 1, 18), "2025-01-20", "2025-01-25"], // Saturday
    [local(2025, 1, 19), "2025-01-20", "2025-01-25"], // Sunday
    [local(2025, 1, 20), "2025-01-27", "2025-01-25"], // Monday
  ])("next Monday and the weekend from %s", (now, monday, weekend) => {
    expect(preset(now, "下周一")).toBe(monday);
    expect(preset(now, "本周末")).toBe(weekend);
  });

  test.each([
    [local(2025, 1, 31), "2025-02-28"],
    [local(2024, 1, 31), "2024-02-29"],
    [local(2025, 3, 31), "2025-04-30"],
    [local(2025, 12, 15), "2026-01-15"],
  ])("a month after %s is %s", (now, expected) => {
    expect(preset(now, "一个月后")).toBe(expected);
  });

  test("the six presets in order, late in the evening still counting the local day", () => {
    expect(datePresets(new Date(2025, 0, 15, 23, 59))).toEqual([
      { label: "今天", date: "2025-01-15" },
      { label: "明天", date: "2025-01-16" },
      { label: "下周一", date: "2025-01-20" },
      { label: "本周末", date: "2025-01-18" },
      { label: "一周后", date: "2025-01-22" },
      { label: "一个月后", date: "2025-02-15" },
    ]);
  });
});

test("a date text is shown with slashes", () => {
  expect(formatDateSlashes("2025-03-09")).toBe("2025/03/09");
  expect(formatDateSlashes("not a date")).toBe("not a date");
});
