// A drag-sortable, windowed list of top-level actions; each parent can unfold its subtasks under
// its row. A grouped list (headings with their rows) is given as rows with their frames; a row
// then moves only within its own group. The rows, with their subtasks, are one stop of the Tab
// key, walked with the arrows (roving_rows.ts).
import { memo, useCallback, useMemo, useRef, useState, type ReactNode } from "react";
import { sameProps, VirtualList, type ListFrame, type VirtualRowProps } from "@/components/virtual_list";
import type { Action } from "@/ipc";
import { cn } from "@/lib/cn";
import { useActionStore } from "@/stores";
import { ActionRow } from "./action_row";
import { OpenableRow } from "./openable_row";
import { useRovingRows } from "./roving_rows";
import { SortableFrame, SortableGroup, SortableItem } from "./sortable_frame";
import { NestedSubtaskList, parentOfSubtaskGroup, SUBTASK_ROW } from "./subtask_list";

export type ActionListRow =
  | { kind: "action"; key: string; action: Action; frames: readonly ListFrame[] }
  | {
      kind: "heading";
      key: string;
      frames: readonly ListFrame[];
      render: (props: VirtualRowProps) => ReactNode;
      // Its drawn height, when the list that makes it knows it.
      size?: number;
    };

// The frame of one sortable group of a grouped list: its rows in a list of their own.
export function actionGroupFrame(key: string, actions: readonly Action[], label: string, className?: string) {
  const ids = actions.map((a) => a.id);
  return {
    key,
    render: (children: ReactNode) => (
      <SortableGroup id={key} ids={ids}>
        <ul aria-label={label} className={className}>
          {children}
        </ul>
      </SortableGroup>
    ),
  } satisfies ListFrame;
}

export const actionRowKey = (id: number) => `a${id}`;

export function actionRows(actions: readonly Action[], frames: readonly ListFrame[] = []): ActionListRow[] {
  return actions.map((action) => ({ kind: "action", key: actionRowKey(action.id), action, frames }));
}

export interface ActionListProps {
  actions?: readonly Action[];
  // A grouped list instead of `actions`.
  rows?: readonly ActionListRow[];
  selectedId?: number | null;
  showProject?: boolean;
  showCompletedTime?: boolean;
  onReorder: (activeId: number, overId: number) => void;
  onActionClick: (id: number) => void;
  onSubtaskClick: (id: number) => void;
  "aria-label"?: string;
}

const rowKey = (r: ActionListRow) => r.key;
const framesOf = (r: ActionListRow) => r.frames;
const isAction = (r: ActionListRow) => r.kind === "action";
// The drawn heights of a row of one or two lines (the space below it included) and of each of
// its unfolded subtasks. Rows are measured once drawn; a right guess keeps a first drawing (a
// page just opened) to the rows that fit, and spares the list a drawing of its own when a row
// it draws turns out to be as tall as guessed (a row coming in as another leaves).
const ROW = 46;
const ROW_WITH_NOTES = 54;

// The latest value of a callback behind a function that keeps its identity, so that memoised
// rows are not drawn again because a page made a new closure.
function useStable<A extends unknown[]>(fn: (...args: A) => void): (...args: A) => void {
  const ref = useRef(fn);
  ref.current = fn;
  return useCallback((...args: A) => ref.current(...args), []);
}

export function ActionList({
  actions,
  rows: givenRows,
  selectedId = null,
  showProject = false,
  showCompletedTime = false,
  onReorder,
  onActionClick,
  onSubtaskClick,
  "aria-label": ariaLabel,
}: ActionListProps) {
  const subtasks = useActionStore((s) => s.subtasks);
  const reorderSubtasks = useActionStore((s) => s.reorderSubtasks);
  const [folded, setFolded] = useState<ReadonlySet<number>>(() => new Set());
  const rowsRef = useRef<HTMLDivElement>(null);
  useRovingRows(rowsRef);
  const grouped = givenRows !== undefined;
  const rows = useMemo(() => givenRows ?? actionRows(actions ?? []), [givenRows, actions]);
  // The sortable list's rows (a grouped list's groups name their own): a grouped list finds a
  // dragged row as the drag starts instead of listing all its rows at each change.
  const listed = useMemo(() => {
    const out: Action[] = [];
    if (!grouped) for (const r of rows) if (r.kind === "action") out.push(r.action);
    return out;
  }, [rows, grouped]);
  const estimate = useCallback(
    (r: ActionListRow) => {
      if (r.kind === "heading") return r.size ?? 32;
      const own = r.action.notes ? ROW_WITH_NOTES : ROW;
      return folded.has(r.action.id) ? own : own + (subtasks[r.action.id]?.length ?? 0) * SUBTASK_ROW;
    },
    [subtasks, folded],
  );

  const toggle = useStable((id: number) =>
    setFolded((prev) => {
      const next = new Set(prev);
      if (!next.delete(id)) next.add(id);
      return next;
    }),
  );
  const open = useStable(onActionClick);
  const openSubtask = useStable(onSubtaskClick);
  const reorder = useStable((activeId: number, overId: number, group?: string) => {
    const parentId = parentOfSubtaskGroup(group);
    if (parentId === null) onReorder(activeId, overId);
    else void reorderSubtasks(parentId, activeId, overId);
  });
  // A dragged row of a grouped list, or a dragged subtask: one of a drawn row's lists.
  const findDragged = useCallback(
    (id: number) => {
      for (const r of rows) {
        if (r.kind !== "action") continue;
        if (grouped && r.action.id === id) return r.action;
        const found = subtasks[r.action.id]?.find((s) => s.id === id);
        if (found) return found;
      }
      return undefined;
    },
    [rows, subtasks, grouped],
  );

  return (
    <SortableFrame
      items={listed}
      lookup={findDragged}
      grouped={grouped}
      onReorder={reorder}
      overlay={(dragged) => (
        <div className="rounded-lg bg-white opacity-90 shadow-lg">
          <ActionRow
            action={dragged}
            showMenu={false}
            showProject={showProject}
            showCompletedTime={showCompletedTime}
            onClick={() => {}}
          />
        </div>
      )}
    >
      {(draggedId, dragged) => (
        <div ref={rowsRef}>
          <VirtualList
            as={grouped ? "div" : "ul"}
            aria-label={grouped ? undefined : ariaLabel}
            rows={rows}
            rowKey={rowKey}
            rowFrames={framesOf}
            isItem={isAction}
            estimateSize={estimate}
            // A row with its subtasks is tall: a few of them hold the margin of a screen.
            overscan={3}
            keep={dragged === null ? undefined : [actionRowKey(dragged.parent_id ?? dragged.id)]}
            renderRow={(r, props) => {
              if (r.kind === "heading") return r.render(props);
              const a = r.action;
              const subs = subtasks[a.id];
              return (
                <SortableActionRow
                  action={a}
                  rowProps={props}
                  selected={a.id === selectedId}
                  showProject={showProject}
                  showCompletedTime={showCompletedTime}
                  subtasks={subs && subs.length > 0 ? subs : undefined}
                  draggedSubtask={dragged !== null && dragged.parent_id === a.id ? draggedId : null}
                  folded={folded.has(a.id)}
                  onOpen={open}
                  onToggle={toggle}
                  onOpenSubtask={openSubtask}
                />
              );
            }}
          />
        </div>
      )}
    </SortableFrame>
  );
}

interface SortableActionRowProps {
  action: Action;
  rowProps?: VirtualRowProps;
  selected: boolean;
  showProject: boolean;
  showCompletedTime: boolean;
  subtasks?: readonly Action[];
  draggedSubtask: number | null;
  folded: boolean;
  onOpen: (id: number) => void;
  onToggle: (id: number) => void;
  onOpenSubtask: (id: number) => void;
}

// A row that the pointer drags as a whole, while the keyboard opens it and drags it by its grip;
// drawn again only when its own data changes.
const SortableActionRow = memo(function SortableActionRow({
  action,
  rowProps,
  selected,
  showProject,
  showCompletedTime,
  subtasks,
  draggedSubtask,
  folded,
  onOpen,
  onToggle,
  onOpenSubtask,
}: SortableActionRowProps) {
  const id = action.id;
  return (
    <SortableItem id={id} label={action.title} rowProps={rowProps} className="pb-0.5">
      {(handle) => (
        <>
          <OpenableRow
            handle={handle}
            label={action.title}
            onOpen={() => onOpen(id)}
            className={cn("rounded-lg", selected && "bg-amber-50/60 outline outline-amber-300")}
          >
            <ActionRow
              action={action}
              showProject={showProject}
              showCompletedTime={showCompletedTime}
              isCollapsed={subtasks ? folded : undefined}
              onToggleCollapse={subtasks ? () => onToggle(id) : undefined}
              onClick={() => onOpen(id)}
            />
          </OpenableRow>
          {subtasks && !folded && (
            <div className="ml-8 border-l border-stone-100 pl-2">
              <NestedSubtaskList
                parentId={id}
                subtasks={subtasks}
                draggedId={draggedSubtask}
                onSubtaskClick={onOpenSubtask}
              />
            </div>
          )}
        </>
      )}
    </SortableItem>
  );
}, sameProps);
