// Today's three focus slots as cards: filled cards can be dragged onto each other to swap their
// slots; an empty card opens the chooser for its slot.
import { memo, useEffect, useState } from "react";
import { DndContext, type DragEndEvent } from "@dnd-kit/core";
import { SortableContext, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { GripVertical, X } from "lucide-react";
import { dragAccessibility, dragCollision, useRowSensors, SubtaskChecklist } from "@/components/action_row";
import { IconButton } from "@/components/ui";
import type { Action, FocusSlot } from "@/ipc";

import { cn } from "@/lib/cn";
import { paletteColor } from "@/lib/palette";
import { stripMarkdown } from "@/lib/strip_markdown";
import { useActionStore, useProjectStore } from "@/stores";
import { FocusSlotPicker } from "./focus_slot_picker";
import { shownSubtasks, slotOwners, slotSwap, subtaskCounter } from "@/components/focus";

export interface FocusSlotListProps {
  focusActions: readonly Action[];
  onActionClick: (id: number) => void;
}

// Drawn again only when the focus actions change, not with every change of Today's other lists.
export const FocusSlotList = memo(function FocusSlotList({
  focusActions,
  onActionClick,
}: FocusSlotListProps) {
  const sensors = useRowSensors();
  const subtasks = useActionStore((s) => s.subtasks);
  const fetchSubtasks = useActionStore((s) => s.fetchSubtasks);
  const swapFocusSlots = useActionStore((s) => s.swapFocusSlots);
  const clearFocusSlot = useActionStore((s) => s.clearFocusSlot);
  const [pickerSlot, setPickerSlot] = useState<FocusSlot | null>(null);
  const cards = slotOwners(focusActions);

  // Every card knows its subtasks; an action fetched once (even with none) is not fetched again.
  useEffect(() => {
    for (const a of focusActions)
      if (!(a.id in subtasks)) fetchSubtasks(a.id).catch((e) => console.error("Failed to load subtasks:", e));
  }, [focusActions, subtasks, fetchSubtasks]);

  const onDragEnd = (e: DragEndEvent) => {
    const pair = slotSwap(e.active.id, e.over?.id);
    if (pair) swapFocusSlots(...pair).catch(() => {});
  };

  return (
    <>
      <DndContext
        sensors={sensors}
        collisionDetection={dragCollision}
        accessibility={dragAccessibility}
        onDragEnd={onDragEnd}
      >
        <SortableContext
          items={cards.map((c) => (c.action ? String(c.action.id) : `empty-${c.slot}`))}
          strategy={verticalListSortingStrategy}
        >
          <ol className="space-y-2" aria-label="最重要的事">
            {cards.map((c, i) => (
              <FocusSlotCard
                key={c.slot}
                slot={c.slot}
                index={i}
                action={c.action}
                subtasks={c.action ? shownSubtasks(subtasks[c.action.id]) : []}
                onClick={onActionClick}
                onClear={(id) => clearFocusSlot(id).catch(() => {})}
                onPick={() => {
                  if (!focusActions.some((a) => a.focus_slot === c.slot)) setPickerSlot(c.slot);
                }}
              />
            ))}
          </ol>
        </SortableContext>
      </DndContext>
      {pickerSlot && <FocusSlotPicker slot={pickerSlot} onClose={() => setPickerSlot(null)} />}
    </>
  );
});

interface FocusSlotCardProps {
  slot: FocusSlot;
  index: number;
  action: Action | undefined;
  subtasks: readonly Action[];
  onClick: (id: number) => void;
  onClear: (id: number) => void;
  onPick: () => void;
}

export function FocusSlotCard({
  slot,
  index,
  action,
  subtasks,
  onClick,
  onClear,
  onPick,
}: FocusSlotCardProps) {
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } =
    useSortable({
      id: action ? String(action.id) : `empty-${slot}`,
      disabled: !action,
      data: { label: action?.title ?? "" },
    });
  const project = useProjectStore((s) =>
    action?.project_id != null ? s.projects.find((p) => p.id === action.project_id) : undefined,
  );
  const number = index + 1;
  const style = { transform: CSS.Transform.toString(transform), transition };

  if (!action)
    return (
      <li ref={setNodeRef} style={style}>
        <button
          type="button"
          onClick={onPick}
          className="flex w-full items-center gap-3 rounded-xl border-2 border-dashed border-stone-200 px-4 py-4 text-left text-sm text-stone-400 transition-colors hover:border-amber-300 hover:bg-amber-50/40 hover:text-amber-700"
        >
          <span className="flex size-6 shrink-0 items-center justify-center rounded-full border border-stone-300 text-xs font-semibold">
            {number}
          </span>
          {`点击选择第 ${number} 件重要的事`}
        </button>
      </li>
    );

  const notes = action.notes ? stripMarkdown(action.notes) : "";
  const counter = subtaskCounter(subtasks);
  const dot = project?.color ? paletteColor(project.color).bg : "bg-stone-400";
  return (
    <li
      ref={setNodeRef}
      style={style}
      aria-label={action.title}
      className={cn(
        "rounded-xl border border-amber-300 bg-white px-3 py-3 shadow-sm",
        isDragging && "relative z-10 opacity-50",
      )}
    >
      <div className="flex items-start gap-2">
        <button
          type="button"
          ref={setActivatorNodeRef}
          {...attributes}
          {...listeners}
          aria-label={`拖动 ${action.title}`}
          className="mt-0.5 cursor-grab touch-none text-stone-300 hover:text-stone-500"
        >
          <GripVertical className="size-4" aria-hidden />
        </button>
        <span className="flex size-6 shrink-0 items-center justify-center rounded-full bg-amber-500 text-xs font-semibold text-white">
          {number}
        </span>
        <div className="min-w-0 flex-1">
          <button
            type="button"
            onClick={() => onClick(action.id)}
            className={cn(
              "block max-w-full truncate text-left text-sm font-medium hover:text-amber-700",
              action.status === "done" ? "text-stone-400 line-through" : "text-stone-800",
            )}
          >
            {action.title}
          </button>
          {project && (
            <p className="mt-0.5 flex items-center gap-1.5 text-xs text-stone-500">
              <span className={cn("size-2 rounded-full", dot)} aria-hidden />
              <span className="truncate">{project.name}</span>
            </p>
          )}
          {notes && <p className="mt-0.5 truncate text-xs text-stone-400">{notes}</p>}
        </div>
        {counter && (
          <span
            className="mt-0.5 shrink-0 text-xs text-stone-400 tabular-nums"
            aria-label={`子任务 ${counter}`}
          >
            {counter}
          </span>
        )}
        <IconButton
          label="移出最重要的事"
          icon={<X className="size-4" aria-hidden />}
          onClick={(e) => {
            e.stopPropagation();
            onClear(action.id);
          }}
        />
      </div>
      <SubtaskChecklist subtasks={subtasks} onOpen={onClick} />
    </li>
  );
}
