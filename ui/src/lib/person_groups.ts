// Waiting actions grouped by the person waited for (the Waiting and People pages), and the
// numbers of a waiting card: days waited, days overdue, postponing.
import { addCalendarDays, todayUtc } from "./dates";
import { wholeDaysSince } from "./relative_days";

export interface WaitingFields {
  waiting_for_person_id: number | null;
  due_date: string | null;
}
export interface PersonFields {
  id: number;
  name: string;
}

export interface PersonGroup<A, P> {
  personId: number | null;
  person: P | null;
  actions: A[];
}

const byName = new Intl.Collator().compare;

// Groups in the order of their first action.
function buildGroups<A extends WaitingFields, P extends PersonFields>(
  actions: readonly A[],
  persons: readonly P[],
): PersonGroup<A, P>[] {
  const groups = new Map<number | null, PersonGroup<A, P>>();
  for (const a of actions) {
    const key = a.waiting_for_person_id ?? null;
    let g = groups.get(key);
    if (!g) {
      g = {
        personId: key,
        person: key === null ? null : (persons.find((p) => p.id === key) ?? null),
        actions: [],
      };
      groups.set(key, g);
    }
    g.actions.push(a);
  }
  return [...groups.values()];
}

// Groups with a known person first, by name; then the rest in order of appearance.
function personFirst<A, P extends PersonFields>(a: PersonGroup<A, P>, b: PersonGroup<A, P>): number {
  if (a.person && b.person) return byName(a.person.name, b.person.name);
  if (a.person) return -1;
  if (b.person) return 1;
  return 0;
}

// One section of the Waiting page.
export function groupByPerson<A extends WaitingFields, P extends PersonFields>(
  actions: readonly A[],
  persons: readonly P[],
): PersonGroup<A, P>[] {
  return buildGroups(actions, persons).sort(personFirst);
}

export interface PeopleGroup<A, P> extends PersonGroup<A, P> {
  hasOverdue: boolean;
}

export const isOverdue = (a: WaitingFields, today: string) => !!a.due_date && a.due_date < today;

// The People page: groups with overdue actions first, then larger groups, then as above.
export function groupForPeople<A extends WaitingFields, P extends PersonFields>(
  actions: readonly A[],
  persons: readonly P[],
  today: string = todayUtc(),
): PeopleGroup<A, P>[] {
  return buildGroups(actions, persons)
    .map((g) => ({ ...g, hasOverdue: g.actions.some((a) => isOverdue(a, today)) }))
    .sort(
      (a, b) =>
        Number(b.hasOverdue) - Number(a.hasOverdue) ||
        b.actions.length - a.actions.length ||
        personFirst(a, b),
    );
}

export function followUpMessage(personName: string | null | undefined, title: string): string {
  const ask = `跟进一下「${title}」，请问进展如何？`;
  return personName ? `Hi ${personName}，${ask}` : ask;
}

export interface WaitingTimes {
  waiting_since: string | null;
  updated_at: string;
  due_date: string | null;
}

// Days since the waiting began (or since the last change when that is not known).
export const waitedDays = (a: WaitingTimes, now: Date = new Date()) =>
  wholeDaysSince(a.waiting_since || a.updated_at, now);

export const overdueDays = (a: WaitingTimes, now: Date = new Date()) =>
  a.due_date ? wholeDaysSince(a.due_date, now) : 0;

// The due date after postponing by `days`: counted from now when there is no due date or it has
// passed, else from the due date; the result is a UTC calendar date.
export function postponedDueDate(due: string | null, days: number, now: Date = new Date()): string {
  const today = todayUtc(now);
  const base = !due || due < today ? today : due;
  return addCalendarDays(base, days) ?? today;
}

// The listed person whose name is the typed one, apart from surrounding blanks and letter case.
export function personNamed<P extends PersonFields>(persons: readonly P[], name: string): P | undefined {
  const key = name.trim().toLocaleLowerCase();
  return key ? persons.find((p) => p.name.trim().toLocaleLowerCase() === key) : undefined;
}
