// The subtasks of one parent, sortable by dragging.
import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import type { Action } from "@/ipc";
import { cn } from "@/lib/cn";
import { ActionRow } from "./action_row";
import { SortableFrame } from "./sortable_frame";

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
  const { attributes, listeners, setNodeRef, transform, transition, isDragging } = useSortable({
    id: subtask.id,
    attributes: { role: "listitem" },
  });
  return (
    <li
      ref={setNodeRef}
      style={{ transform: CSS.Transform.toString(transform), transition }}
      className={cn(isDragging && "opacity-50")}
      {...attributes}
      {...listeners}
      aria-label={subtask.title}
    >
      <ActionRow action={subtask} onClick={onClick} />
    </li>
  );
}
