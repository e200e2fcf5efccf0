import { describe, expect, test } from "vitest";
import {
  type DumpRow,
  appendRow,
  newSaveProgress,
  recordCreated,
  removeRow,
  replaceRow,
  rowStatus,
  rowsToCreate,
  savableRows,
  toCreateInput,
  waitingStepsLeft,
  withDueDate,
  withEnergy,
  withPerson,
} from "./dump_items";

const rows = (...titles: string[]): DumpRow[] => titles.map((title, key) => ({ title, key }));

describe("editing the rows", () => {
  test("rows keep their arrival order and each edit replaces one row", () => {
    let r: DumpRow[] = [];
    r = appendRow(r, { title: "a" }, 1);
    r = appendRow(r, { title: "b", status: "ready" }, 2);
    r = appendRow(r, { title: "c" }, 3);
    const before = r;
    r = replaceRow(r, 1, { ...r[1], title: "b2" });
    expect(r.map((x) => x.title)).toEqual(["a", "b2", "c"]);
    expect(before[1].title).toBe("b");
    r = removeRow(r, 0);
    expect(r.map((x) => [x.key, x.title])).toEqual([
      [2, "b2"],
      [3, "c"],
    ]);
  });

  test.each([
    ["replace", (r: DumpRow[]) => replaceRow(r, 5, { title: "x", key: 9 })],
    ["remove", (r: DumpRow[]) => removeRow(r, -1)],
  ])("%s outside the list changes nothing", (_n, f) => {
    const r = rows("a", "b");
    expect(f(r)).toBe(r);
  });

  test.each([
    ["energy high", (r: DumpRow) => withEnergy(r, "high"), { energy: "high" }],
    ["energy empty choice stores null", (r: DumpRow) => withEnergy(r, ""), { energy: null }],
    ["person by its id text", (r: DumpRow) => withPerson(r, "12"), { waitingForPersonId: 12 }],
    ["person empty choice stores null", (r: DumpRow) => withPerson(r, ""), { waitingForPersonId: null }],
    ["due date picked", (r: DumpRow) => withDueDate(r, "2025-03-09"), { dueDate: "2025-03-09" }],
    ["due date cleared stores null", (r: DumpRow) => withDueDate(r, null), { dueDate: null }],
  ])("%s", (_n, edit, want) => {
    const row: DumpRow = { title: "t", key: 1, energy: "low", waitingForPersonId: 3, dueDate: "2024-01-01" };
    expect(edit(row)).toMatchObject({ title: "t", key: 1, ...want });
  });

  test("an absent status counts as inbox", () => {
    expect(rowStatus({ title: "t" })).toBe("inbox");
    expect(rowStatus({ title: "t", status: null })).toBe("inbox");
    expect(rowStatus({ title: "t", status: "waiting" })).toBe("waiting");
  });
});

describe("the create input of a row", () => {
  test("maps every field and leaves null and absent ones out", () => {
    expect(
      toCreateInput({
        title: "  Call Lee ",
        projectId: 4,
        status: "waiting",
        energy: "low",
        dueDate: "2025-01-02",
        plannedDate: "2025-01-01",
        waitingForPersonId: 7,
        notes: "about the invoice",
      }),
    ).toEqual({
      title: "  Call Lee ",
      notes: "about the invoice",
      project_id: 4,
      status: "waiting",
      energy_level: "low",
      due_date: "2025-01-02",
      scheduled_date: "2025-01-01",
    });
    expect(toCreateInput({ title: "x", projectId: null, status: null, energy: null, notes: null })).toEqual({
      title: "x",
    });
  });

  test("the row's key is not sent", () => {
    expect(toCreateInput({ title: "x", key: 4 } as DumpRow)).toEqual({ title: "x" });
  });
});

describe("saving in steps", () => {
  const waiting = (key: number, person: number | null): DumpRow => ({
    title: `w${key}`,
    key,
    status: "waiting",
    waitingForPersonId: person,
  });

  test("waiting steps follow the rows in order, only for waiting rows with a person", () => {
    const r: DumpRow[] = [
      waiting(0, 5),
      { title: "plain", key: 1, waitingForPersonId: 9 },
      waiting(2, null),
      waiting(3, 6),
    ];
    const p = newSaveProgress();
    expect(rowsToCreate(r, p)).toEqual(r);
    recordCreated(p, r, [100, 101, 102, 103]);
    expect(waitingStepsLeft(r, p)).toEqual([
      { key: 0, actionId: 100, personId: 5 },
      { key: 3, actionId: 103, personId: 6 },
    ]);
  });

  test("after a failed waiting step a second save creates nothing and retries only what failed", () => {
    const r: DumpRow[] = [waiting(0, 5), waiting(1, 6), { title: "x", key: 2 }];
    const p = newSaveProgress();
    recordCreated(p, rowsToCreate(r, p), [10, 11, 12]);
    // The first waiting step went through, the second failed.
    p.waitingSet.add(0);
    expect(rowsToCreate(r, p)).toEqual([]);
    expect(waitingStepsLeft(r, p)).toEqual([{ key: 1, actionId: 11, personId: 6 }]);
  });

  test("a row edited to wait after the batch went through is set waiting on the retry", () => {
    let r: DumpRow[] = [{ title: "a", key: 0 }];
    const p = newSaveProgress();
    recordCreated(p, rowsToCreate(r, p), [40]);
    r = replaceRow(r, 0, { ...r[0], status: "waiting", waitingForPersonId: 2 });
    expect(rowsToCreate(r, p)).toEqual([]);
    expect(waitingStepsLeft(r, p)).toEqual([{ key: 0, actionId: 40, personId: 2 }]);
  });

  test("rows without a title are left out of the save, the others keep their order", () => {
    const r: DumpRow[] = [
      { title: "a", key: 0 },
      { title: "", key: 1 },
      { title: "   ", key: 2, status: "waiting", waitingForPersonId: 3 },
      { title: "b", key: 3 },
    ];
    const p = newSaveProgress();
    const batch = rowsToCreate(r, p);
    expect(batch.map((x) => x.key)).toEqual([0, 3]);
    recordCreated(p, batch, [50, 51]);
    expect(rowsToCreate(r, p)).toEqual([]);
    expect(waitingStepsLeft(r, p)).toEqual([]);
    expect(savableRows(r)).toHaveLength(2);
  });

  test("a failed batch creates nothing, so every row is created on the next save", () => {
    const r = rows("a", "b");
    const p = newSaveProgress();
    expect(rowsToCreate(r, p)).toHaveLength(2);
    expect(waitingStepsLeft([waiting(0, 1)], p)).toEqual([]);
  });
});
