// The search of the two action pickers (the focus slots and the focus session): a blank search
// keeps everything; otherwise the lower-cased text as typed (not trimmed) must occur in the
// action's title or in one of its listed subtasks' titles.
export interface Searchable {
  action: { title: string };
  subtasks: readonly { title: string }[];
}

export function matchesActionSearch(entry: Searchable, search: string): boolean {
  if (search.trim() === "") return true;
  const q = search.toLowerCase();
  return (
    entry.action.title.toLowerCase().includes(q) ||
    entry.subtasks.some((s) => s.title.toLowerCase().includes(q))
  );
}
