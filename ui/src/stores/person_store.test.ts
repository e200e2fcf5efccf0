import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell } from "@/ipc/fake_shell";
import { resetPersonStore, usePersonStore } from "./person_store";

let fake: FakeShell;

beforeEach(() => {
  fake = new FakeShell();
  fake.install();
  resetPersonStore();
});
afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
  vi.restoreAllMocks();
});

describe("PersonStore", () => {
  const person = (id: number, name: string) => ({ id, name, is_archived: false });
  const persons = () => usePersonStore.getState();

  it("holds the usual list and the list with the archived apart; a newer answer is never overwritten", async () => {
    let release!: () => void;
    const held = new Promise<void>((r) => (release = r));
    let calls = 0;
    fake.on("list_persons", async (args) => {
      if (args.includeArchived) return [person(1, "甲"), { ...person(2, "乙"), is_archived: true }];
      calls += 1;
      if (calls === 1) {
        await held;
        return [person(9, "旧")];
      }
      return [person(1, "甲")];
    });
    const first = persons().fetchPersons();
    await persons().fetchPersons();
    release();
    await first;
    await persons().fetchPersons(true);
    expect(persons().persons.map((p) => p.id)).toEqual([1]);
    expect(persons().personsWithArchived.map((p) => p.id)).toEqual([1, 2]);
    expect(fake.argsOf("list_persons")).toEqual([
      { includeArchived: false },
      { includeArchived: false },
      { includeArchived: true },
    ]);
  });

  it("adds a created person to both lists and keeps a failed load's list", async () => {
    fake.on("create_person", (args) => person(3, (args.input as { name: string }).name));
    await persons().createPerson({ name: "丙" });
    expect(persons().persons.map((p) => p.name)).toEqual(["丙"]);
    expect(persons().personsWithArchived.map((p) => p.name)).toEqual(["丙"]);

    vi.spyOn(console, "error").mockImplementation(() => {});
    fake.on("list_persons", () => {
      throw "Database error";
    });
    await persons().fetchPersons();
    expect(persons().persons.map((p) => p.name)).toEqual(["丙"]);
  });
});
