// The rows of a grouped windowed list: each group is a frame around its heading row and the rows
// under it (its items, or the rows of groups within it), all in one flat list as VirtualList
// draws it.
import { useCallback, useState, type ReactNode } from "react";
import { VirtualList, type ListFrame, type VirtualListProps } from "@/components/virtual_list";
import type { CollectionGroup, ProjectGroup } from "@/lib/group_actions";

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

// Where a heading of collectionRows stands: the key of its row, the frames it sits in and, for
// a collection, its place among them and the key it is folded by.
export interface GroupHeadingPlace {
  rowKey: string;
  frames: readonly ListFrame[];
}
export interface CollectionHeadingPlace extends GroupHeadingPlace {
  index: number;
  foldKey: string;
}

export interface CollectionRowParts<R, A> {
  collectionHeading: (g: CollectionGroup<A>, at: CollectionHeadingPlace) => R;
  projectHeading: (p: ProjectGroup<A>, at: GroupHeadingPlace) => R;
  // The rows of a project's actions; `listKey` is the key for the frame of their list.
  projectRows: (p: ProjectGroup<A>, frames: readonly ListFrame[], listKey: string) => readonly R[];
  // Whether the collection of this fold key is folded (its projects left out).
  folded?: (foldKey: string) => boolean;
}

// The rows of actions grouped by collection and then project, as Today lists them and its slot
// picker offers them: the nesting and the keys are this function's, the rows the caller's.
export function collectionRows<R, A>(
  groups: readonly CollectionGroup<A>[],
  parts: CollectionRowParts<R, A>,
): R[] {
  return groupedRows<R>(
    groups.map((g, index) => {
      const foldKey = g.collectionId === null ? "no-collection" : String(g.collectionId);
      return {
        key: `c:${foldKey}`,
        frame: (children) => <section>{children}</section>,
        heading: (frames) => parts.collectionHeading(g, { rowKey: `c:${foldKey}`, frames, index, foldKey }),
        body: parts.folded?.(foldKey)
          ? undefined
          : (outer) =>
              groupedRows<R>(
                g.projects.map((p) => {
                  const rowKey = `p:${foldKey}:${p.projectId ?? "none"}`;
                  return {
                    key: rowKey,
                    frame: (children) => <div>{children}</div>,
                    heading: (frames) => parts.projectHeading(p, { rowKey, frames }),
                    body: (frames) => parts.projectRows(p, frames, `l:${rowKey}`),
                  };
                }),
                outer,
              ),
      };
    }),
  );
}
