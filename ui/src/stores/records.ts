// Small immutable helpers the stores share for lists and per-id maps of records.

// The list with the record of the same id replaced; the same list when it holds no such record.
export function replaceById<T extends { id: number }>(list: readonly T[], record: T): T[] {
  const i = list.findIndex((r) => r.id === record.id);
  if (i < 0) return list as T[];
  const next = list.slice();
  next[i] = record;
  return next;
}

export function removeById<T extends { id: number }>(list: readonly T[], id: number): T[] {
  return list.filter((r) => r.id !== id);
}

// The held list when `next` holds the same records in the same order, else `next`: a load that
// brings nothing new leaves the subscribers' value as it was, so nothing is drawn again.
export function keepIfSame<T>(held: T[], next: T[]): T[] {
  if (held.length !== next.length) return next;
  for (let i = 0; i < held.length; i++) if (JSON.stringify(held[i]) !== JSON.stringify(next[i])) return next;
  return held;
}

// A new map with one entry set; the other entries keep their identity.
export function withEntry<M extends Record<number, unknown>>(map: M, key: number, value: M[number]): M {
  return { ...map, [key]: value };
}

// Answers that arrive one by one for many records (every row's badge asks for its own) go into
// their map together, at most once a frame: one new map and one round of the selectors for the
// lot. Set one at a time, a page of thousands of rows copies the map and wakes every badge
// thousands of times over, and the page stops answering. `put` resolves once its entry is in.
export function entryBatcher<V>(apply: (entries: ReadonlyMap<number, V>) => void, delayMs = 16) {
  let pending = new Map<number, V>();
  let flushed: Promise<void> | null = null;
  return function put(key: number, value: V): Promise<void> {
    pending.set(key, value);
    flushed ??= new Promise((resolve) => {
      setTimeout(() => {
        const entries = pending;
        pending = new Map();
        flushed = null;
        apply(entries);
        resolve();
      }, delayMs);
    });
    return flushed;
  };
}

// A new map with every one of `entries` set; the other entries keep their identity.
export function withEntries<M extends Record<number, unknown>>(
  map: M,
  entries: ReadonlyMap<number, M[number]>,
): M {
  const next = { ...map };
  for (const [key, value] of entries) (next as Record<number, unknown>)[key] = value;
  return next;
}

export function withoutEntry<M extends Record<number, unknown>>(map: M, key: number): M {
  if (!(key in map)) return map;
  const next = { ...map };
  delete next[key];
  return next;
}

// The rejected value as the text a page shows after its prefix.
export const errorText = (e: unknown): string => String(e);

// A store that keeps one whole list with a loading flag and the last error text.
type ListState<K extends string, T> = { loading: boolean; error: string | null } & { [F in K]: T[] };

// Loads a store's whole list into `field`. On failure the list stays and the error text is kept
// for the page; the answer says whether the load's list is shown. An answer that `current` calls
// no longer current (a newer load is under way) changes nothing: the newer one will.
export async function loadList<K extends string, T>(
  set: (partial: Partial<ListState<K, T>>) => void,
  field: K,
  load: () => Promise<T[]>,
  current: () => boolean = () => true,
): Promise<boolean> {
  set({ loading: true, error: null } as Partial<ListState<K, T>>);
  try {
    const list = await load();
    if (!current()) return false;
    set({ [field]: list, loading: false } as Partial<ListState<K, T>>);
    return true;
  } catch (e) {
    if (!current()) return false;
    set({ error: errorText(e), loading: false } as Partial<ListState<K, T>>);
    return false;
  }
}

// Shared empty values handed out for missing entries, so that subscribers see a stable value.
export const EMPTY_LIST: readonly never[] = Object.freeze([]);

// A store that keeps one list per action with a loading flag per action.
type PerAction<K extends string, T> = { loading: Record<number, boolean> } & {
  [F in K]: Record<number, T[]>;
};

// Loads one action's list into `field`: its flag set while the call runs and cleared in every
// case; on failure the list stays and the error is rethrown for the caller to show.
export async function loadPerAction<K extends string, T>(
  set: (fn: (s: PerAction<K, T>) => Partial<PerAction<K, T>>) => void,
  field: K,
  actionId: number,
  load: () => Promise<T[]>,
): Promise<T[]> {
  set((s) => ({ loading: withEntry(s.loading, actionId, true) }) as Partial<PerAction<K, T>>);
  try {
    const list = await load();
    set(
      (s) =>
        ({
          [field]: withEntry(s[field] as Record<number, T[]>, actionId, list),
          loading: withEntry(s.loading, actionId, false),
        }) as Partial<PerAction<K, T>>,
    );
    return list;
  } catch (e) {
    set((s) => ({ loading: withEntry(s.loading, actionId, false) }) as Partial<PerAction<K, T>>);
    throw e;
  }
}
