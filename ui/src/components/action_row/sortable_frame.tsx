// The frame of every drag-sortable list of records: the shared gesture, the drop onto another
// row (reported as the two ids) and the floating copy of the dragged row.
import { useState, type ReactNode } from "react";
import { DndContext, DragOverlay, type DragStartEvent } from "@dnd-kit/core";
import { SortableContext, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { cn } from "@/lib/cn";
import { dragCollision, dragModifiers, dropTarget, useRowSensors } from "./drag";

export interface SortableFrameProps<T extends { id: number }> {
  items: readonly T[];
  onReorder: (activeId: number, overId: number) => void;
  // The floating copy of the dragged row.
  overlay: (item: T) => ReactNode;
  children: ReactNode;
}

export function SortableFrame<T extends { id: number }>({
  items,
  onReorder,
  overlay,
  children,
}: SortableFrameProps<T>) {
  const sensors = useRowSensors();
  const [dragged, setDragged] = useState<T | null>(null);
  return (
    <DndContext
      sensors={sensors}
      collisionDetection={dragCollision}
      modifiers={dragModifiers}
      onDragStart={(e: DragStartEvent) => setDragged(items.find((i) => i.id === Number(e.active.id)) ?? null)}
      onDragEnd={(e) => {
        setDragged(null);
        const ids = dropTarget(e);
        if (ids) onReorder(...ids);
      }}
      onDragCancel={() => setDragged(null)}
    >
      <SortableContext items={items.map((i) => i.id)} strategy={verticalListSortingStrategy}>
        {children}
      </SortableContext>
      <DragOverlay>{dragged && overlay(dragged)}</DragOverlay>
    </DndContext>
  );
}

// The props that make an element the drag handle of its SortableItem.
export type DragHandleProps = Record<string, unknown>;

export interface SortableItemProps {
  id: number;
  // The item's accessible name.
  label: string;
  current?: boolean;
  // The item's content, given the props of its drag handle.
  children: (handle: DragHandleProps) => ReactNode;
}

// One record's list item in a SortableFrame: it follows the pointer while dragged and stays
// faded in its place.
export function SortableItem({ id, label, current, children }: SortableItemProps) {
  const { attributes, listeners, setNodeRef, transform, transition, isDragging } = useSortable({
    id,
    attributes: { role: "listitem" },
  });
  return (
    <li
      ref={setNodeRef}
      style={{ transform: CSS.Transform.toString(transform), transition }}
      className={cn(isDragging && "relative z-10 opacity-50")}
      aria-label={label}
      aria-current={current || undefined}
    >
      {children({ ...attributes, ...listeners, role: undefined })}
    </li>
  );
}
