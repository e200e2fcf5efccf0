// Sparse sort order: a moved row takes a number between its new neighbours, so that a drag
// normally changes one row; the list is renumbered only when no whole number fits.
export const SPARSE_STEP = 1000;

// The backend keeps sort_order in a 32-bit signed integer.
const MIN_ORDER = -(2 ** 31);
const MAX_ORDER = 2 ** 31 - 1;

export interface Sortable {
  id: number;
  sort_order: number;
}

// One row of a reorder command.
export interface ReorderItem {
  id: number;
  sort_order: number;
}

export interface Reorder<T extends Sortable> {
  // The list in its new order, each sent row carrying its new number.
  list: T[];
  // What the reorder command is sent: the moved row alone, or every row when renumbered.
  items: ReorderItem[];
}

// Removes the element at `from` and inserts it at `to`; the rows between shift by one.
export function arrayMove<T>(list: readonly T[], from: number, to: number): T[] {
  const next = list.slice();
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved);
  return next;
}

// The move of row `activeId` onto row `overId`, or null when nothing is to change (either id
// missing, or both the same).
export function computeReorder<T extends Sortable>(
  list: readonly T[],
  activeId: number,
  overId: number,
): Reorder<T> | null {
  const from = list.findIndex((r) => r.id === activeId);
  const to = list.findIndex((r) => r.id === overId);
  if (from < 0 || to < 0 || from === to) return null;

  const moved = arrayMove(list, from, to);
  const last = moved.length - 1;
  let order: number;
  let renumber = false;
  if (to === 0) {
    order = moved[1].sort_order - SPARSE_STEP;
  } else if (to === last) {
    order = moved[last - 1].sort_order + SPARSE_STEP;
  } else {
    const before = moved[to - 1].sort_order;
    const after = moved[to + 1].sort_order;
    order = Math.floor((before + after) / 2);
    renumber = order === before || order === after;
  }
  // A number the backend cannot hold would make the move fail for ever; start the list afresh.
  if (order < MIN_ORDER || order > MAX_ORDER) renumber = true;

  if (renumber) {
    const renumbered = moved.map((r, i) => ({ ...r, sort_order: i * SPARSE_STEP }));
    return { list: renumbered, items: renumbered.map((r) => ({ id: r.id, sort_order: r.sort_order })) };
  }
  const row = { ...moved[to], sort_order: order };
  moved[to] = row;
  return { list: moved, items: [{ id: row.id, sort_order: order }] };
}

// Ascending by sort_order; equal numbers keep their order (Array.prototype.sort is stable).
export function sortBySortOrder<T extends Sortable>(list: readonly T[]): T[] {
  return list.slice().sort((a, b) => a.sort_order - b.sort_order);
}
