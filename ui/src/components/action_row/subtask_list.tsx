// The subtasks of one parent, sortable by dragging.
import type { Action } from "@/ipc";
import { ActionRow } from "./action_row";
import { OpenableRow } from "./openable_row";
import { SortableFrame, SortableItem } from "./sortable_frame";

export interface SubtaskListProps {
  subtasks: readonly Action[];
  onReorder: (activeId: number, overId: number) => void;
  onSubtaskClick: (id: number) => void;
}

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
      <ul aria-label="子任务" className="space-y-0.5">
        {subtasks.map((s) => (
          <SortableSubtaskRow key={s.id} subtask={s} onClick={() => onSubtaskClick(s.id)} />
        ))}
      </ul>
    </SortableFrame>
  );
}

function SortableSubtaskRow({ subtask, onClick }: { subtask: Action; onClick: () => void }) {
  return (
    <SortableItem id={subtask.id} label={subtask.title}>
      {(handle) => (
        <OpenableRow handle={handle} label={subtask.title} onOpen={onClick} className="rounded-lg">
          <ActionRow action={subtask} onClick={onClick} />
        </OpenableRow>
      )}
    </SortableItem>
  );
}
