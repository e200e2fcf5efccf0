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
