import { describe, expect, test } from "vitest";
import { formatBytes, formatRelativeTime } from "./format";

describe("formatters", () => {
  test.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [1024 * 1024 - 1, "1024.0 KB"],
    [5 * 1024 * 1024 + 512 * 1024, "5.5 MB"],
  ])("formatBytes(%i) = %s", (n, text) => expect(formatBytes(n)).toBe(text));

  const now = new Date("2025-06-01T12:00:00Z");
  const ago = (ms: number) => new Date(now.getTime() - ms).toISOString();
  const MIN = 60_000;
  const DAY = 24 * 60 * MIN;
  test.each([
    [ago(-5 * MIN), "刚刚"],
    [ago(59_000), "刚刚"],
    [ago(MIN), "1分钟前"],
    [ago(59 * MIN), "59分钟前"],
    [ago(90 * MIN), "1小时前"],
    [ago(DAY), "1天前"],
    [ago(29 * DAY), "29天前"],
    [ago(45 * DAY), "1个月前"],
    [ago(359 * DAY), "11个月前"],
    [ago(360 * DAY), "1年前"],
    [ago(800 * DAY), "2年前"],
    ["not a time", "刚刚"],
    // The backend's SQLite stamps are UTC, whatever the local zone.
    ["2025-06-01 11:00:00", "1小时前"],
  ])("formatRelativeTime(%s) = %s", (t, text) => expect(formatRelativeTime(t, now)).toBe(text));
});
