// The rows of a grouped windowed list: each group is a frame around its heading row and the rows
// under it (its items, or the rows of groups within it), all in one flat list as VirtualList
// draws it.
import { useCallback, useState, type ReactNode } from "react";
import { VirtualList, type ListFrame, type VirtualListProps } from "@/components/virtual_list";

export interface RowGroup<R> {
  // The key of the group's frame.
  key: string;
  frame: (children: ReactNode) => ReactNode;
  heading: (frames: readonly ListFrame[]) => R;
  // The rows under the heading, given the frames they sit in; left out while the group is folded.
  body?: (frames: readonly ListFrame[]) => readonly R[];
}

export function groupedRows<R>(groups: readonly RowGroup<R>[], outer: readonly ListFrame[] = []): R[] {
  const out: R[] = [];
  for (const g of groups) {
    const frames = [...outer, { key: g.key, render: g.frame }];
    out.push(g.heading(frames));
    if (g.body) out.push(...g.body(frames));
  }
  return out;
}

// What every row of a grouped list carries, and how VirtualList reads it.
export interface GroupedRow {
  key: string;
  frames: readonly ListFrame[];
}
const groupedRowKey = (r: GroupedRow) => r.key;
const groupedRowFrames = (r: GroupedRow) => r.frames;

// The windowed list of such rows.
export function GroupedList<R extends GroupedRow>(props: Omit<VirtualListProps<R>, "rowKey" | "rowFrames">) {
  return <VirtualList rowKey={groupedRowKey} rowFrames={groupedRowFrames} {...props} />;
}

// The frame of a group's items: a plain list.
export function itemListFrame(key: string): ListFrame {
  return { key, render: (children: ReactNode) => <ul>{children}</ul> };
}

// The keys of the folded groups, a toggle of one and a reset that unfolds them all; the
// functions keep their identity.
export function useFoldedGroups() {
  const [folded, setFolded] = useState<ReadonlySet<string>>(() => new Set());
  const toggle = useCallback(
    (key: string) =>
      setFolded((prev) => {
        const next = new Set(prev);
        if (!next.delete(key)) next.add(key);
        return next;
      }),
    [],
  );
  const unfoldAll = useCallback(() => setFolded(new Set()), []);
  return { folded, toggle, unfoldAll };
}
