// The subtasks of one parent, sortable by dragging. A short list is drawn whole; a long one is
// windowed like every long list.
import { memo } from "react";
import { sameProps, VirtualList, type VirtualRowProps } from "@/components/virtual_list";
import type { Action } from "@/ipc";
import { ActionRow } from "./action_row";
import { OpenableRow } from "./openable_row";
import { SortableFrame, SortableGroup, SortableItem } from "./sortable_frame";

export interface SubtaskListProps {
  subtasks: readonly Action[];
  onReorder: (activeId: number, overId: number) => void;
  onSubtaskClick: (id: number) => void;
}

// Up to this many subtasks are drawn without a windowed list of their own: a windowed list per
// drawn row follows every scroll of the page, which costs more than a few rows do.
export const PLAIN_SUBTASKS = 30;

// The drawn height of a subtask's row of one line, the space below it included.
export const SUBTASK_ROW = 46;

const keyOf = (s: Action) => `s${s.id}`;

// The sortable group of one parent's subtasks inside a list's drag frame.
export const subtaskGroupId = (parentId: number) => `sub:${parentId}`;

export function parentOfSubtaskGroup(group: string | undefined): number | null {
  const m = group === undefined ? null : /^sub:(\d+)$/.exec(group);
  return m ? Number(m[1]) : null;
}

// The subtasks of one parent with their own drag frame (the detail panel).
export function SubtaskList({ subtasks, onReorder, onSubtaskClick }: SubtaskListProps) {
  return (
    <SortableFrame
      items={subtasks}
      onReorder={onReorder}
      overlay={(dragged) => (
        <div className="rounded-lg bg-white opacity-90 shadow-lg">
          <ActionRow action={dragged} showMenu={false} onClick={() => {}} />
        </div>
      )}
    >
      {(draggedId) => (
        <SubtaskRows subtasks={subtasks} draggedId={draggedId} onSubtaskClick={onSubtaskClick} />
      )}
    </SortableFrame>
  );
}

// The subtasks of a row of a list, sorted in the list's own drag frame as a group of their own
// (one frame per list rather than one per drawn row).
export function NestedSubtaskList({
  parentId,
  subtasks,
  draggedId,
  onSubtaskClick,
}: {
  parentId: number;
  subtasks: readonly Action[];
  draggedId: number | null;
  onSubtaskClick: (id: number) => void;
}) {
  return (
    <SortableGroup id={subtaskGroupId(parentId)} ids={subtasks.map((s) => s.id)}>
      <SubtaskRows subtasks={subtasks} draggedId={draggedId} onSubtaskClick={onSubtaskClick} />
    </SortableGroup>
  );
}

function SubtaskRows({
  subtasks,
  draggedId,
  onSubtaskClick,
}: {
  subtasks: readonly Action[];
  draggedId: number | null;
  onSubtaskClick: (id: number) => void;
}) {
  return subtasks.length <= PLAIN_SUBTASKS ? (
    <ul aria-label="子任务" className="flow-root">
      {subtasks.map((s) => (
        <SortableSubtaskRow key={keyOf(s)} subtask={s} onOpen={onSubtaskClick} />
      ))}
    </ul>
  ) : (
    <VirtualList
      as="ul"
      aria-label="子任务"
      rows={subtasks}
      rowKey={keyOf}
      estimateSize={() => SUBTASK_ROW}
      keep={draggedId === null ? undefined : [`s${draggedId}`]}
      renderRow={(s, props) => <SortableSubtaskRow subtask={s} rowProps={props} onOpen={onSubtaskClick} />}
    />
  );
}

const SortableSubtaskRow = memo(function SortableSubtaskRow({
  subtask,
  rowProps,
  onOpen,
}: {
  subtask: Action;
  rowProps?: VirtualRowProps;
  onOpen: (id: number) => void;
}) {
  return (
    <SortableItem
      id={subtask.id}
      label={subtask.title}
      rowProps={rowProps}
      className={rowProps ? "pb-0.5" : "flow-root pb-0.5"}
    >
      {(handle) => (
        <OpenableRow
          handle={handle}
          label={subtask.title}
          onOpen={() => onOpen(subtask.id)}
          className="rounded-lg"
        >
          <ActionRow action={subtask} onClick={() => onOpen(subtask.id)} />
        </OpenableRow>
      )}
    </SortableItem>
  );
}, sameProps);
