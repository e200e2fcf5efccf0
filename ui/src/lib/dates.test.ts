import { afterEach, beforeEach, describe, expect, it } from "vitest";
import {
  localDateText,
  localDateTimeText,
  monthDayText,
  msUntilNextMinute,
  parseBackendTime,
  parseLocalDate,
  todayUtc,
} from "./dates";

// Run these in a zone far from UTC so that a time read as local would show.
let savedTz: string | undefined;
beforeEach(() => {
  savedTz = process.env.TZ;
  process.env.TZ = "Asia/Shanghai";
});
afterEach(() => {
  process.env.TZ = savedTz;
});

describe("parseBackendTime", () => {
  it.each([
    { text: "2025-03-09 16:30:05", iso: "2025-03-09T16:30:05.000Z" },
    { text: "2025-03-09T16:30:05", iso: "2025-03-09T16:30:05.000Z" },
    { text: "2025-03-09 16:30:05.25", iso: "2025-03-09T16:30:05.250Z" },
    { text: "2025-03-09T16:30:05Z", iso: "2025-03-09T16:30:05.000Z" },
    { text: "2025-03-09T18:30:05+02:00", iso: "2025-03-09T16:30:05.000Z" },
  ])("reads $text as UTC", ({ text, iso }) => {
    expect(parseBackendTime(text)!.toISOString()).toBe(iso);
  });

  it("shows a UTC evening stamp on the next local day east of UTC", () => {
    const d = parseBackendTime("2025-03-09 20:00:00")!;
    expect(localDateTimeText(d)).toBe("2025-03-10 04:00:00");
  });

  it.each([
    null,
    undefined,
    "",
    "yesterday",
    "2025-13-01 00:00:00",
    "2025-02-30 10:00:00",
    "2025-01-01 25:00:00",
  ])("answers null for %j", (text) => {
    expect(parseBackendTime(text)).toBeNull();
  });
});

describe("calendar dates", () => {
  it("todayUtc takes the UTC date, which differs from the local one around midnight", () => {
    const lateUtc = new Date("2025-01-15T20:00:00Z"); // 04:00 on the 16th in Shanghai
    expect(todayUtc(lateUtc)).toBe("2025-01-15");
    expect(localDateText(lateUtc)).toBe("2025-01-16");
  });

  it("parseLocalDate names the local day and refuses what is no date", () => {
    expect(localDateText(parseLocalDate("2025-03-09")!)).toBe("2025-03-09");
    expect(parseLocalDate("2025-02-29")).toBeNull();
    expect(parseLocalDate("2025-3-9")).toBeNull();
    expect(parseLocalDate("")).toBeNull();
  });
});

describe("monthDayText", () => {
  it("names the month and day of a calendar date", () => {
    expect(monthDayText("2024-05-02")).toMatch(/^5月[12]日$/);
  });
});

describe("msUntilNextMinute", () => {
  it.each([
    { at: "2025-01-15T23:59:30.000Z", ms: 30_050 },
    { at: "2025-01-15T23:59:59.990Z", ms: 60 },
    { at: "2025-01-16T00:00:00.050Z", ms: 60_000 },
  ])("from $at waits $ms ms, just past the next whole minute", ({ at, ms }) => {
    expect(msUntilNextMinute(new Date(at))).toBe(ms);
  });
});
