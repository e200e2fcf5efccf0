// What the page shows of stored dates and times, run in three time zones: a calendar date
// ("YYYY-MM-DD") is the same day everywhere, a stored UTC stamp is shown in local time.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { completionText } from "./action_labels";
import { addCalendarDays, monthDayText, parseLocalDate } from "./dates";
import { postponedDueDate } from "./person_groups";
import { progressDayText } from "./relative_days";
import { reminderTimeText } from "./reminder_rules";
import { dayLabel } from "./report_periods";

// Each zone with its offset from UTC in December (Date's sign: minutes to add to reach UTC).
const ZONES = [
  { zone: "Asia/Shanghai", december: -480 },
  { zone: "America/Los_Angeles", december: 480 },
  { zone: "UTC", december: 0 },
] as const;
type Zone = (typeof ZONES)[number]["zone"];

// Stored completion stamps and what each zone shows of them.
const COMPLETIONS: [string, Record<Zone, string>][] = [
  [
    "2026-12-20 01:00:00",
    {
      "Asia/Shanghai": "12月20日 09:00 完成",
      "America/Los_Angeles": "12月19日 17:00 完成",
      UTC: "12月20日 01:00 完成",
    },
  ],
  [
    "2024-03-05 14:07:09",
    {
      "Asia/Shanghai": "3月5日 22:07 完成",
      "America/Los_Angeles": "3月5日 06:07 完成",
      UTC: "3月5日 14:07 完成",
    },
  ],
  [
    "2024-12-31T23:30:00Z",
    {
      "Asia/Shanghai": "1月1日 07:30 完成",
      "America/Los_Angeles": "12月31日 15:30 完成",
      UTC: "12月31日 23:30 完成",
    },
  ],
  [
    "not a time",
    { "Asia/Shanghai": "not a time 完成", "America/Los_Angeles": "not a time 完成", UTC: "not a time 完成" },
  ],
];

describe.each(ZONES)("in $zone", ({ zone, december }) => {
  let saved: string | undefined;
  beforeAll(() => {
    saved = process.env.TZ;
    process.env.TZ = zone;
  });
  afterAll(() => {
    if (saved === undefined) delete process.env.TZ;
    else process.env.TZ = saved;
  });

  // Guards the rest: without it a runner that ignores the zone would pass every case in UTC.
  test("the zone is in effect", () => {
    expect(new Date(Date.UTC(2026, 11, 20)).getTimezoneOffset()).toBe(december);
  });

  test.each([
    ["2026-12-20", "12月20日"],
    ["2026-01-01", "1月1日"],
    ["2024-02-29", "2月29日"],
    ["2026-02-30", "2026-02-30"], // no such day
    ["2026-12-20T00:00:00Z", "2026-12-20T00:00:00Z"], // not a calendar date
  ])("the calendar date %s shows as %s", (date, shown) => {
    expect(monthDayText(date)).toBe(shown);
  });

  test("calendar dates keep their day in every view", () => {
    expect(parseLocalDate("2026-12-20")?.getDate()).toBe(20);
    expect(dayLabel("2026-12-20")).toBe("2026-12-20 周日");
    const noonOf19th = new Date(2026, 11, 19, 12);
    expect(progressDayText("2026-12-20", noonOf19th)).toBe("明天");
    expect(reminderTimeText("2026-12-25 09:00:00", noonOf19th)).toBe("12/25 09:00");
  });

  test.each([
    // Across the spring daylight-saving change of the American zones (8 March 2026).
    ["2026-03-07", 3, "2026-03-10"],
    ["2026-11-01", 1, "2026-11-02"],
    ["2026-12-31", 1, "2027-01-01"],
    ["2024-02-28", 1, "2024-02-29"],
  ])("%s plus %i days is %s", (date, days, want) => {
    expect(addCalendarDays(date, days)).toBe(want);
    // Postponing a due date still to come counts from it.
    expect(postponedDueDate(date, days, new Date(Date.UTC(2024, 0, 1, 12)))).toBe(want);
  });

  test("postponing an overdue date counts from the UTC today", () => {
    expect(postponedDueDate("2026-03-01", 2, new Date(Date.UTC(2026, 2, 7, 23, 30)))).toBe("2026-03-09");
    expect(postponedDueDate(null, 1, new Date(Date.UTC(2026, 2, 7, 0, 30)))).toBe("2026-03-08");
  });

  test.each(COMPLETIONS)("the completion stamp %s", (stored, shown) => {
    expect(completionText(stored)).toBe(shown[zone]);
  });
});
