// A drag-sortable list of top-level actions; each parent can unfold its subtasks under its row.
import { useState, type ReactNode } from "react";
import type { Action } from "@/ipc";
import { cn } from "@/lib/cn";
import { useActionStore } from "@/stores";
import { ActionRow } from "./action_row";
import { OpenableRow } from "./openable_row";
import { SortableFrame, SortableItem } from "./sortable_frame";
import { SubtaskList } from "./subtask_list";

export interface ActionListProps {
  actions: readonly Action[];
  selectedId?: number | null;
  showProject?: boolean;
  showCompletedTime?: boolean;
  onReorder: (activeId: number, overId: number) => void;
  onActionClick: (id: number) => void;
  onSubtaskClick: (id: number) => void;
  "aria-label"?: string;
}

export function ActionList({
  actions,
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

  const toggle = (id: number) =>
    setFolded((prev) => {
      const next = new Set(prev);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  return (
    <SortableFrame
      items={actions}
      onReorder={onReorder}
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
      <ul aria-label={ariaLabel} className="space-y-0.5">
        {actions.map((a) => {
          const subs = subtasks[a.id];
          const hasSubs = !!subs && subs.length > 0;
          const isFolded = folded.has(a.id);
          return (
            <SortableActionRow
              key={a.id}
              action={a}
              selected={a.id === selectedId}
              showProject={showProject}
              showCompletedTime={showCompletedTime}
              isCollapsed={hasSubs ? isFolded : undefined}
              onToggleCollapse={hasSubs ? () => toggle(a.id) : undefined}
              onClick={() => onActionClick(a.id)}
            >
              {hasSubs && !isFolded && (
                <div className="ml-8 border-l border-stone-100 pl-2">
                  <SubtaskList
                    subtasks={subs}
                    onReorder={(activeId, overId) => void reorderSubtasks(a.id, activeId, overId)}
                    onSubtaskClick={onSubtaskClick}
                  />
                </div>
              )}
            </SortableActionRow>
          );
        })}
      </ul>
    </SortableFrame>
  );
}

export interface SortableActionRowProps {
  action: Action;
  selected: boolean;
  showProject?: boolean;
  showCompletedTime?: boolean;
  isCollapsed?: boolean;
  onToggleCollapse?: () => void;
  onClick: () => void;
  // Drawn under the row, inside the same list item (the unfolded subtasks).
  children?: ReactNode;
}

// A row that the pointer drags as a whole; the keyboard opens it and drags it by its grip.
export function SortableActionRow({ action, selected, children, ...row }: SortableActionRowProps) {
  return (
    <SortableItem id={action.id} label={action.title}>
      {(handle) => (
        <>
          <OpenableRow
            handle={handle}
            label={action.title}
            onOpen={row.onClick}
            className={cn("rounded-lg", selected && "bg-amber-50/60 outline outline-amber-300")}
          >
            <ActionRow action={action} {...row} />
          </OpenableRow>
          {children}
        </>
      )}
    </SortableItem>
  );
}
