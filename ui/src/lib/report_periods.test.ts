import { describe, expect, test } from "vitest";
import { formatSeconds, formatTransferSize } from "./format";
import { dayLabel, shiftLocalDate, weekChipLabel, weekOffsetOf, weekRange } from "./report_periods";
import { monthDayText } from "./dates";

// Local noon, so that no time zone of the machine moves the calendar day.
const at = (y: number, m: number, d: number) => new Date(y, m - 1, d, 12);

describe("report periods", () => {
  test.each([
    ["a Tuesday", at(2026, 12, 15), 0, "2026-12-14", "2026-12-20"],
    ["a Monday", at(2026, 12, 14), 0, "2026-12-14", "2026-12-20"],
    [
      "a Sunday belongs to the week that began six days earlier",
      at(2026, 12, 20),
      0,
      "2026-12-14",
      "2026-12-20",
    ],
    ["last week across a month end", at(2026, 12, 2), -1, "2026-11-23", "2026-11-29"],
    ["two weeks back across a year end", at(2027, 1, 6), -2, "2026-12-21", "2026-12-27"],
  ])("weekRange on %s", (_, now, offset, start, end) => {
    expect(weekRange(offset, now)).toEqual({ start, end, label: `${start} ~ ${end}` });
  });

  test("a history chip's week maps back to its offset", () => {
    const now = at(2026, 12, 15);
    expect(weekOffsetOf("2026-12-14", now)).toBe(0);
    expect(weekOffsetOf("2026-11-30", now)).toBe(-2);
    // A stored week that starts mid-week rounds to the nearest Monday.
    expect(weekOffsetOf("2026-12-09", now)).toBe(-1);
    expect(weekOffsetOf("not a date", now)).toBe(0);
  });

  test("days move on the local calendar across month, year and leap days", () => {
    expect(shiftLocalDate("2026-12-31", 1)).toBe("2027-01-01");
    expect(shiftLocalDate("2028-03-01", -1)).toBe("2028-02-29");
    expect(shiftLocalDate("2026-03-29", -1)).toBe("2026-03-28");
  });

  test("labels", () => {
    expect(dayLabel("2026-12-13")).toBe("2026-12-13 周日");
    expect(dayLabel("2026-12-15")).toBe("2026-12-15 周二");
    expect(monthDayText("2026-02-05")).toBe("2月5日");
    expect(weekChipLabel("2026-12-28", "2027-01-03")).toBe("12-28 ~ 01-03");
  });
});

describe("download and duration texts", () => {
  test.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1536, "1.5 KB"],
    [1_000_000, "976.6 KB"],
    [1_048_576, "1 MB"],
    [2_000_000, "1.9 MB"],
    [5 * 1024 ** 3, "5 GB"],
  ])("formatTransferSize(%i) is %s", (bytes, text) => {
    expect(formatTransferSize(bytes)).toBe(text);
  });

  test("a backup's duration has two decimals", () => {
    expect(formatSeconds(1250)).toBe("1.25s");
    expect(formatSeconds(0)).toBe("0.00s");
  });
});
