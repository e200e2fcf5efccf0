import { describe, expect, test } from "vitest";
import {
  followUpMessage,
  groupByPerson,
  groupForPeople,
  overdueDays,
  personNamed,
  postponedDueDate,
  waitedDays,
} from "./person_groups";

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
