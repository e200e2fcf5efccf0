import { describe, expect, test } from "vitest";
import { groupBlockedByProject, groupBlockedByType, splitBlockedByDate } from "./blocked_groups";
import { groupDoneByPeriod } from "./done_periods";
import { fileBytes, sortImageFiles, MAX_IMAGE_BYTES } from "./image_files";
import {
  followUpMessage,
  groupByPerson,
  groupForPeople,
  overdueDays,
  personNamed,
  postponedDueDate,
  waitedDays,
} from "./person_groups";
import { monthDayText } from "./dates";
import { isAbsoluteUrl, isWebUrl, referenceDisplayName } from "./references";
import { personRecencyText, progressDayText } from "./relative_days";
import { groupLogsByDay, logTimeOfDay } from "./reminder_log_days";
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

describe("references", () => {
  test.each([
    [{ ref_type: "url", path: "https://example.org/a/b", title: null }, "example.org"],
    [{ ref_type: "url", path: "https://example.org/a", title: "" }, "example.org"],
    [{ ref_type: "url", path: "not an address", title: null }, "not an address"],
    [{ ref_type: "url", path: "https://x.org", title: "Docs" }, "Docs"],
    [{ ref_type: "file", path: "/home/u/report.pdf", title: null }, "report.pdf"],
    [{ ref_type: "folder", path: "/home/u/work/", title: null }, "/home/u/work/"],
    [{ ref_type: "file", path: "C:\\docs\\a.txt", title: null }, "C:\\docs\\a.txt"],
  ])("display name of %j", (ref, name) => expect(referenceDisplayName(ref)).toBe(name));

  test.each([
    ["https://example.org", true, true],
    ["http://127.0.0.1:8080/x", true, true],
    ["javascript:alert(1)", true, false],
    ["file:///etc/passwd", true, false],
    ["mailto:a@b.c", true, false],
    ["example.org", false, false],
    ["word", false, false],
  ])("%s absolute=%s web=%s", (text, absolute, web) => {
    expect(isAbsoluteUrl(text)).toBe(absolute);
    expect(isWebUrl(text)).toBe(web);
  });
});

describe("image files", () => {
  test("refuses what is not an image or too large, keeping the order of the rest", async () => {
    const files = [
      { name: "a.png", type: "image/png", size: 10 },
      { name: "notes.txt", type: "text/plain", size: 10 },
      { name: "big.jpg", type: "image/jpeg", size: MAX_IMAGE_BYTES + 1 },
      { name: "b.gif", type: "image/gif", size: MAX_IMAGE_BYTES },
    ];
    const { images, problems } = sortImageFiles(files);
    expect(images.map((f) => f.name)).toEqual(["a.png", "b.gif"]);
    expect(problems).toEqual(["不是图片，未上传: notes.txt", "图片超过 20 MB，未上传: big.jpg"]);
    expect(await fileBytes(new Blob([new Uint8Array([0, 137, 255])]))).toEqual([0, 137, 255]);
  });
});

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

describe("grouping by person", () => {
  const persons = [
    { id: 1, name: "Zoe" },
    { id: 2, name: "amy" },
  ];
  const w = (id: number, person: number | null, due: string | null = null) => ({
    id,
    waiting_for_person_id: person,
    due_date: due,
  });

  test("the Waiting page: known persons by name, then the rest in order of appearance", () => {
    const groups = groupByPerson([w(1, null), w(2, 1), w(3, 9), w(4, 2), w(5, 1)], persons);
    expect(groups.map((g) => [g.person?.name ?? null, g.actions.map((x) => x.id)])).toEqual([
      ["amy", [4]],
      ["Zoe", [2, 5]],
      [null, [1]],
      [null, [3]],
    ]);
  });

  test("the People page: overdue first, then larger groups, then persons before none", () => {
    const today = "2024-05-15";
    const groups = groupForPeople(
      [w(1, 1), w(2, 1), w(3, 2, "2024-05-14"), w(4, null, "2024-05-01"), w(5, null), w(6, 2)],
      persons,
      today,
    );
    expect(groups.map((g) => [g.personId, g.hasOverdue])).toEqual([
      [2, true],
      [null, true],
      [1, false],
    ]);
  });

  test("follow-up messages", () => {
    expect(followUpMessage("Amy", "合同")).toBe("Hi Amy，跟进一下「合同」，请问进展如何？");
    expect(followUpMessage(null, "合同")).toBe("跟进一下「合同」，请问进展如何？");
    expect(followUpMessage("", "合同")).toBe("跟进一下「合同」，请问进展如何？");
  });

  test("waited and overdue days, postponing", () => {
    const now = new Date("2024-05-15T12:00:00Z");
    expect(waitedDays({ waiting_since: "2024-05-10 12:00:00", updated_at: "", due_date: null }, now)).toBe(5);
    expect(waitedDays({ waiting_since: null, updated_at: "2024-05-13 13:00:00", due_date: null }, now)).toBe(
      1,
    );
    expect(overdueDays({ waiting_since: null, updated_at: "", due_date: "2024-05-14" }, now)).toBe(1);
    expect(overdueDays({ waiting_since: null, updated_at: "", due_date: null }, now)).toBe(0);
    // Overdue or without a date: counted from now; else from the due date.
    expect(postponedDueDate("2024-05-14", 1, now)).toBe("2024-05-16");
    expect(postponedDueDate(null, 3, now)).toBe("2024-05-18");
    expect(postponedDueDate("2024-05-20", 7, now)).toBe("2024-05-27");
    expect(monthDayText("2024-05-02")).toMatch(/^5月[12]日$/);
  });
});

describe("blocked views", () => {
  const b = (id: number, project: number | null) => ({ id, project_id: project });
  const blockers = new Map([
    [
      1,
      [
        { blocker_type: "time" as const, expected_resolve_date: "2024-05-15" },
        { blocker_type: "external" as const, expected_resolve_date: null },
      ],
    ],
    [2, [{ blocker_type: "external" as const, expected_resolve_date: "2024-05-10" }]],
    [3, []],
    [5, [{ blocker_type: "time" as const, expected_resolve_date: "2024-06-01" }]],
  ]);
  const actions = [b(1, 20), b(2, null), b(3, 10), b(4, 30), b(5, 10)];

  test("by type: the newest blocker counts; none goes last as unclassified", () => {
    expect(groupBlockedByType(actions, blockers).map((g) => [g.label, g.actions.map((a) => a.id)])).toEqual([
      ["外部因素", [2]],
      ["时间相关", [1, 5]],
      ["未分类", [3, 4]],
    ]);
  });

  test("by project: named projects by name, then the rest in order", () => {
    const projects = [
      { id: 10, name: "Beta" },
      { id: 20, name: "Alpha" },
    ];
    expect(
      groupBlockedByProject(actions, projects).map((g) => [
        g.project?.name ?? null,
        g.actions.map((a) => a.id),
      ]),
    ).toEqual([
      ["Alpha", [1]],
      ["Beta", [3, 5]],
      [null, [2]],
      [null, [4]],
    ]);
  });

  test("by date", () => {
    const split = splitBlockedByDate(actions, blockers, "2024-05-15");
    expect([split.overdue, split.today, split.later].map((l) => l.map((a) => a.id))).toEqual([
      [2],
      [1],
      [3, 4, 5],
    ]);
  });
});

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

describe("a contact by its typed name", () => {
  const persons = [
    { id: 1, name: "张三" },
    { id: 2, name: "Alice Wong" },
  ];
  test.each([
    [" 张三 ", 1],
    ["alice wong", 2],
    ["ALICE WONG", 2],
    ["张", undefined],
    ["   ", undefined],
    ["", undefined],
  ])("%j names person %s", (typed, id) => {
    expect(personNamed(persons, typed)?.id).toBe(id);
  });
});
