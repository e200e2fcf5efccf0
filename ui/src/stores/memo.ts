import { sameItems } from "@/lib/same_items";

// Remembers the last result of a function of a few values, compared by identity. Derived lists
// built this way keep their identity while their inputs do, which React's store subscriptions
// need (a selector must not answer a new array for an unchanged state).
export function memoLast<A extends readonly unknown[], R>(fn: (...args: A) => R): (...args: A) => R {
  let last: { args: A; result: R } | null = null;
  return (...args: A) => {
    if (last && sameItems(last.args, args)) return last.result;
    const result = fn(...args);
    last = { args, result };
    return result;
  };
}

// memoLast for a function that answers a list: a new list that holds the same elements as the
// last one, in the same order, is answered as the last one. A change of one record then draws
// again only the lists it is in or leaves, not every list derived from the same records.
export function memoList<A extends readonly unknown[], T>(
  fn: (...args: A) => readonly T[],
): (...args: A) => T[] {
  let kept: T[] | null = null;
  return memoLast((...args: A) => {
    const next = fn(...args) as T[];
    if (kept && sameItems(kept, next)) return kept;
    kept = next;
    return next;
  });
}

// The records of `next` that replace those of `last` in their places (each with the one it
// replaces), or null when `next` is not `last` with a few records replaced. The last answer is
// kept: the derived lists of one change all ask about the same two lists.
export interface Replaced<T> {
  before: T;
  after: T;
}
let lastReplaced: {
  last: readonly unknown[];
  next: readonly unknown[];
  replaced: Replaced<unknown>[] | null;
} | null = null;
const REPLACED_AT_MOST = 16;
export function replacedIn<T extends { id: number }>(
  last: readonly T[],
  next: readonly T[],
): Replaced<T>[] | null {
  if (lastReplaced?.last === last && lastReplaced.next === next)
    return lastReplaced.replaced as Replaced<T>[] | null;
  let replaced: Replaced<T>[] | null = [];
  if (last.length !== next.length) replaced = null;
  else
    for (let i = 0; i < next.length; i++) {
      if (next[i] === last[i]) continue;
      if (next[i].id !== last[i].id || replaced.length === REPLACED_AT_MOST) {
        replaced = null;
        break;
      }
      replaced.push({ before: last[i], after: next[i] });
    }
  lastReplaced = { last, next, replaced };
  return replaced;
}

// The records of a list that pass `test`, as memoList keeps them, and kept up to date: a list
// that is the last one with a few records replaced in their places (a confirmed change of one
// record) changes the last answer only where those records are, without testing every record
// again. A record that comes into the answer has its place found by filtering anew.
export function memoFilter<T extends { id: number }>(
  test: (record: T) => boolean,
): (list: readonly T[]) => T[] {
  let last: { list: readonly T[]; result: T[] } | null = null;
  return (list) => {
    if (last?.list === list) return last.result;
    let result = last ? updated(last.result, replacedIn(last.list, list), test) : null;
    if (result === null) {
      const next = list.filter(test);
      result = last && sameItems(last.result, next) ? last.result : next;
    }
    last = { list, result };
    return result;
  };
}

// `result` with the replaced records in or out of it, or null when one comes in.
function updated<T>(result: T[], replaced: Replaced<T>[] | null, test: (record: T) => boolean): T[] | null {
  if (replaced === null) return null;
  let next = result;
  for (const { before, after } of replaced) {
    const was = test(before);
    const is = test(after);
    if (is && !was) return null;
    if (!was) continue;
    if (next === result) next = result.slice();
    const at = next.indexOf(before);
    if (at < 0) return null;
    if (is) next[at] = after;
    else next.splice(at, 1);
  }
  return next;
}
