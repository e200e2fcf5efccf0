// Remembers the last result of a function of a few values, compared by identity. Derived lists
// built this way keep their identity while their inputs do, which React's store subscriptions
// need (a selector must not answer a new array for an unchanged state).
export function memoLast<A extends readonly unknown[], R>(fn: (...args: A) => R): (...args: A) => R {
  let last: { args: A; result: R } | null = null;
  return (...args: A) => {
    if (last && last.args.length === args.length && last.args.every((a, i) => Object.is(a, args[i])))
      return last.result;
    const result = fn(...args);
    last = { args, result };
    return result;
  };
}
