import { describe, expect, it } from "vitest";
import type { Action, ActionStatus } from "@/ipc";
import { action } from "./fake_records";
import { memoFilter } from "./memo";

const ready = (a: Action) => a.status === "ready";
const list = (...statuses: ActionStatus[]) => statuses.map((status, i) => action({ id: i + 1, status }));
// `base` with the records of the given ids replaced by copies of another status.
const replaced = (base: Action[], changes: Record<number, ActionStatus>) =>
  base.map((a) => (a.id in changes ? { ...a, status: changes[a.id] } : a));
const ids = (xs: readonly Action[]) => xs.map((a) => a.id);

describe("a filter kept up to date", () => {
  const base = list("ready", "inbox", "ready", "done", "ready");
  it.each([
    { name: "a member replaced, still in", changes: { 3: "ready" }, expected: [1, 3, 5], kept: false },
    { name: "a member leaving", changes: { 3: "done" }, expected: [1, 5], kept: false },
    {
      name: "the first and the last leaving",
      changes: { 1: "done", 5: "inbox" },
      expected: [3],
      kept: false,
    },
    {
      name: "a record coming in, in its place",
      changes: { 2: "ready" },
      expected: [1, 2, 3, 5],
      kept: false,
    },
    {
      name: "one leaving as another comes in",
      changes: { 1: "done", 4: "ready" },
      expected: [3, 4, 5],
      kept: false,
    },
    { name: "a record neither in nor coming in", changes: { 4: "inbox" }, expected: [1, 3, 5], kept: true },
  ] as { name: string; changes: Record<number, ActionStatus>; expected: number[]; kept: boolean }[])(
    "$name",
    ({ changes, expected, kept }) => {
      const run = memoFilter(ready);
      const before = run(base);
      const next = replaced(base, changes);
      const after = run(next);
      expect(ids(after)).toEqual(expected);
      // The answer holds the records of the new list, as a filter of it would.
      expect(after).toEqual(next.filter(ready));
      after.forEach((a) => expect(next).toContain(a));
      expect(after === before).toBe(kept);
      // The answer before is left as it was.
      expect(ids(before)).toEqual([1, 3, 5]);
    },
  );

  it("filters anew a list of another length or order, keeping the answer while its members are the same", () => {
    const run = memoFilter(ready);
    const before = run(base);
    expect(ids(run([...base, action({ id: 6, status: "ready" })]))).toEqual([1, 3, 5, 6]);
    expect(ids(run([...base].reverse()))).toEqual([5, 3, 1]);
    const again = run(base);
    expect(again).toEqual(before);
    // A copy holding the same records.
    expect(run([...base])).toBe(again);
  });

  it("follows a record replaced many times over a chain of lists", () => {
    const run = memoFilter(ready);
    let current = base;
    run(current);
    for (const status of ["done", "ready", "inbox", "ready"] as ActionStatus[]) {
      current = replaced(current, { 1: status, 5: status === "ready" ? "done" : "ready" });
      expect(run(current)).toEqual(current.filter(ready));
    }
  });
});
