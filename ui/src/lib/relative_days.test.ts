import { describe, expect, test } from "vitest";
import { personRecencyText, progressDayText } from "./relative_days";

// A local moment: 2024-05-15 is a Wednesday.
const at = (y: number, m: number, d: number, h = 12, mi = 0) => new Date(y, m - 1, d, h, mi);

describe("progress day texts", () => {
  const now = at(2024, 5, 15, 10);
  test.each([
    ["2024-05-15", "今天"],
    ["2024-05-14", "昨天"],
    ["2024-05-13", "前天"],
    ["2024-05-09", "6天前"],
    ["2024-05-08", "1周前"],
    ["2024-04-16", "4周前"],
    ["2024-04-15", "1个月前"],
    ["2023-05-17", "12个月前"],
    ["2023-05-16", "1年前"],
    // Days still to come read as such, never as a negative count.
    ["2024-05-16", "明天"],
    ["2024-05-17", "后天"],
    ["2024-05-20", "5天后"],
    ["not a date", "not a date"],
  ])("%s -> %s", (date, text) => expect(progressDayText(date, now)).toBe(text));
});

describe("person recency", () => {
  const now = new Date("2024-05-15T12:00:00Z");
  test.each([
    ["2024-05-15 08:00:00", "今天"],
    ["2024-05-14 08:00:00", "昨天"],
    ["2024-05-10 08:00:00", "5天前"],
    ["2024-05-01 08:00:00", "2周前"],
    ["2024-03-01 08:00:00", "2月前"],
    // A stamp a little ahead of the clock is today, not "-1天前".
    ["2024-05-15 13:00:00", "今天"],
    ["", ""],
  ])("%s -> %s", (stamp, text) => expect(personRecencyText(stamp, now)).toBe(text));
});
