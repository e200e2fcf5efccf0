import { describe, expect, test } from "vitest";
import { emptyFieldCount, estimateFromInput, filledFields, progressAgeText } from "./action_labels";

describe("the age of the latest progress", () => {
  const now = new Date(2025, 5, 20, 12, 0, 0);
  const ago = (ms: number) => new Date(now.getTime() - ms);
  test.each([
    ["30 seconds", ago(30_000), "刚刚更新"],
    ["a moment in the future", ago(-90_000), "刚刚更新"],
    ["1 minute", ago(60_000), "1分钟前更新"],
    ["59 minutes", ago(59 * 60_000 + 59_000), "59分钟前更新"],
    ["1 hour", ago(3_600_000), "1小时前更新"],
    ["23 hours", ago(23 * 3_600_000 + 3_599_000), "23小时前更新"],
    ["1 day", ago(86_400_000), "1天前更新"],
    ["6 days", ago(6 * 86_400_000 + 1000), "6天前更新"],
  ])("%s", (_n, created, want) => {
    expect(progressAgeText(created, now)).toBe(want);
  });

  test("a week or more shows the date", () => {
    const created = ago(7 * 86_400_000);
    expect(progressAgeText(created, now)).toBe(`${created.toLocaleDateString()} 更新`);
  });
});

describe("the detail panel's fields", () => {
  const blank = { due_date: null, scheduled_date: null, time_estimate: null, energy_level: null };
  test.each([
    ["a new action has four to add", blank, 4],
    ["an empty due date and an estimate of 0 count as none", { ...blank, due_date: "", time_estimate: 0 }, 4],
    [
      "all set",
      { due_date: "2025-01-01", scheduled_date: "2025-01-02", time_estimate: 30, energy_level: "low" },
      0,
    ],
    ["two set", { ...blank, time_estimate: 5, energy_level: "high" }, 2],
  ])("%s", (_n, values, n) => {
    expect(emptyFieldCount(values)).toBe(n);
  });

  test("filled fields by name", () => {
    expect(filledFields({ ...blank, scheduled_date: "2025-01-02" })).toEqual({
      due_date: false,
      scheduled_date: true,
      time_estimate: false,
      energy_level: false,
    });
  });

  test.each([
    ["3", 3],
    ["30", 30],
    ["0", 0],
    ["", null],
    ["  ", null],
    ["2.5", null],
    ["-1", null],
    ["99999999999", null],
  ])("estimate %j", (text, want) => {
    expect(estimateFromInput(text)).toBe(want);
  });
});
