import { describe, expect, test } from "vitest";
import {
  buildRepeatRule,
  choiceOfType,
  intervalFromInput,
  reminderTimeText,
  remindAtText,
  repeatRuleText,
  tomorrowLocal,
  typeOfChoice,
} from "./reminder_rules";

// A local moment: 2024-05-15 is a Wednesday.
const at = (y: number, m: number, d: number, h = 12, mi = 0) => new Date(y, m - 1, d, h, mi);

describe("reminder rules", () => {
  test.each([
    ["", 3, [], undefined],
    ["daily", 3, [], '{"type":"daily"}'],
    ["weekdays", 3, [], '{"type":"weekdays"}'],
    ["weekly", 3, [], '{"type":"weekly"}'],
    ["interval", 3, [], '{"type":"interval","days":3}'],
    ["interval", 0, [], '{"type":"interval","days":1}'],
    ["custom_weekly", 3, [3, 1, 5], '{"type":"custom_weekly","days":[1,3,5]}'],
    // A custom weekly choice without a weekday is a one-shot reminder.
    ["custom_weekly", 3, [], undefined],
  ] as const)("%s %d %j", (type, days, weekdays, rule) =>
    expect(buildRepeatRule(type, days, weekdays)).toBe(rule),
  );

  test.each([
    [null, ""],
    ["not json", ""],
    ['"daily"', ""],
    ['{"type":"daily"}', "每天"],
    ['{"type":"weekdays"}', "每工作日"],
    ['{"type":"weekly"}', "每周"],
    ['{"type":"interval","days":4}', "每4天"],
    ['{"type":"interval"}', "每1天"],
    ['{"type":"custom_weekly","days":[1,3]}', "每周一、三"],
    ['{"type":"custom_weekly","days":[0,"x",9]}', "每周日"],
    ['{"type":"hourly"}', ""],
  ])("rule text of %s", (rule, text) => expect(repeatRuleText(rule)).toBe(text));

  test("the form's values", () => {
    expect(remindAtText("2024-05-02", "9", "0")).toBe("2024-05-02 09:00:00");
    expect(remindAtText("2024-05-02", "23", "55")).toBe("2024-05-02 23:55:00");
    expect(tomorrowLocal(at(2024, 12, 31))).toBe("2025-01-01");
    expect(["0", "-3", "", "abc", "2.7", "12"].map(intervalFromInput)).toEqual([1, 1, 1, 1, 2, 12]);
    expect(choiceOfType("interval")).toBe("custom");
    expect(choiceOfType("custom_weekly")).toBe("custom");
    expect(choiceOfType("")).toBe("none");
    expect(typeOfChoice("custom")).toBe("interval");
    expect(typeOfChoice("none")).toBe("");
  });

  test("time texts", () => {
    const now = at(2024, 5, 15);
    expect(reminderTimeText("2024-05-15 09:05:00", now)).toBe("今天 09:05");
    expect(reminderTimeText("2024-05-16 18:30:00", now)).toBe("明天 18:30");
    expect(reminderTimeText("2024-06-02 07:00:00", now)).toBe("6/2 07:00");
    expect(reminderTimeText("2025-01-09 07:00:00", now)).toBe("1/9 07:00");
  });
});
