// The frame of every drag-sortable list of records: the shared gesture, the drop onto another
// row (reported as the two ids) and the floating copy of the dragged row.
import { useState, type ReactNode } from "react";
import { DndContext, DragOverlay, type DragStartEvent } from "@dnd-kit/core";
import { SortableContext, verticalListSortingStrategy } from "@dnd-kit/sortable";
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
