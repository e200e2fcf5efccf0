import { describe, expect, it } from "vitest";
import { groupedRows, itemListFrame, type GroupedRow, type RowGroup } from "./grouped_rows";

type Row = GroupedRow & { item?: number };
const frameKeys = (r: Row) => r.frames.map((f) => f.key).join(" > ");

describe("groupedRows", () => {
  // Two collections, the first with two projects; the second is folded.
  const project = (key: string, items: number[]): RowGroup<Row> => ({
    key,
    frame: (c) => c,
    heading: (frames) => ({ key: `h:${key}`, frames }),
    body: (frames) => {
      const inList = [...frames, itemListFrame(`l:${key}`)];
      return items.map((item) => ({ key: `a:${item}`, frames: inList, item }));
    },
  });
  const collection = (key: string, projects: RowGroup<Row>[], folded = false): RowGroup<Row> => ({
    key,
    frame: (c) => c,
    heading: (frames) => ({ key: `h:${key}`, frames }),
    body: folded ? undefined : (frames) => groupedRows(projects, frames),
  });

  it("puts each heading before its rows, every row inside the frames of its groups, outermost first", () => {
    const rows = groupedRows([
      collection("c1", [project("p1", [1, 2]), project("p2", [3])]),
      collection("c2", [project("p3", [4])], true),
    ]);
    expect(rows.map((r) => [r.key, frameKeys(r)])).toEqual([
      ["h:c1", "c1"],
      ["h:p1", "c1 > p1"],
      ["a:1", "c1 > p1 > l:p1"],
      ["a:2", "c1 > p1 > l:p1"],
      ["h:p2", "c1 > p2"],
      ["a:3", "c1 > p2 > l:p2"],
      ["h:c2", "c2"],
    ]);
    // The rows of one group share their frames, which the list draws once around them.
    expect(rows[2].frames).toBe(rows[3].frames);
  });
});
