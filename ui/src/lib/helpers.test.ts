// The shared widgets' pure helpers: date presets, formatters, the palette, Markdown stripping
// and the grouping of actions.
import { describe, expect, test } from "vitest";
import { datePresets, formatDateSlashes } from "./date_presets";
import { formatBytes, formatRelativeTime } from "./format";
import { paletteColor, COLOR_PALETTE } from "./palette";
import { stripMarkdown } from "./strip_markdown";
import { groupActionsByCollection, type GroupableProject } from "./group_actions";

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

describe("palette", () => {
  test("the ten keys in picker order", () => {
    expect(COLOR_PALETTE.map((e) => e.key)).toEqual([
      "stone",
      "red",
      "orange",
      "amber",
      "green",
      "cyan",
      "blue",
      "purple",
      "pink",
      "rose",
    ]);
  });
  test.each(["", null, undefined, "#6B7280", "teal"])("%s falls back to blue", (key) => {
    expect(paletteColor(key).key).toBe("blue");
  });
  test("a listed key gives its own entry", () => expect(paletteColor("rose").label).toBe("玫瑰"));
});

describe("stripMarkdown", () => {
  test.each([
    ["# Title\n\n**bold** and [link](https://x.test)", "Title bold and link"],
    ["### a\nb", "a\nb"],
    ["before\n```js\nconst x = 1;\n```\nafter", "before after"],
    ["use `npm ci` here", "use npm ci here"],
    ["*a* _b_ ***c*** __d__ ~~e~~", "a b c d e"],
    ["- one\n* two\n+ three\n1. four", "one\ntwo\nthree\nfour"],
    ["> quoted", "quoted"],
    ["a\n\n\n\nb\n\nc", "a b c"],
    ["  padded  ", "padded"],
  ])("%j -> %j", (md, text) => expect(stripMarkdown(md)).toBe(text));
});

describe("groupActionsByCollection", () => {
  const project = (id: number, sort_order: number, collection_id: number | null): GroupableProject => ({
    id,
    name: `P${id}`,
    color: "red",
    icon: null,
    sort_order,
    collection_id,
  });
  const act = (id: number, project_id: number | null) => ({ id, project_id });

  test("collections and their projects in sort order; empty ones are left out", () => {
    const groups = groupActionsByCollection(
      [act(1, 10), act(2, 11), act(3, 10), act(4, 12)],
      [project(10, 2, 100), project(11, 1, 100), project(12, 0, 200), project(13, 0, 100)],
      [
        { id: 200, name: "C200", sort_order: 5 },
        { id: 100, name: "C100", sort_order: 1 },
        { id: 300, name: "empty", sort_order: 0 },
      ],
    );
    expect(
      groups.map((g) => [g.collectionName, g.projects.map((p) => [p.projectId, p.actions.map((a) => a.id)])]),
    ).toEqual([
      [
        "C100",
        [
          [11, [2]],
          [10, [1, 3]],
        ],
      ],
      ["C200", [[12, [4]]]],
    ]);
  });

  test("a loose project and actions without project form the last group", () => {
    const groups = groupActionsByCollection([act(1, null), act(2, 10)], [project(10, 0, null)], []);
    expect(groups).toEqual([
      {
        collectionId: null,
        collectionName: "无项目集",
        projects: [
          {
            projectId: 10,
            projectName: "P10",
            projectColor: "red",
            projectIcon: null,
            actions: [act(2, 10)],
          },
          {
            projectId: null,
            projectName: "无项目",
            projectColor: null,
            projectIcon: null,
            actions: [act(1, null)],
          },
        ],
      },
    ]);
  });

  test("unknown projects and collections take their actions with them", () => {
    const groups = groupActionsByCollection([act(1, 99), act(2, 10)], [project(10, 0, 555)], []);
    expect(groups).toEqual([]);
  });

  test("equal sort orders keep the input order", () => {
    const groups = groupActionsByCollection(
      [act(1, 3), act(2, 1), act(3, 2)],
      [project(3, 0, null), project(1, 0, null), project(2, 0, null)],
      [],
    );
    expect(groups[0].projects.map((p) => p.projectId)).toEqual([3, 1, 2]);
  });
});
