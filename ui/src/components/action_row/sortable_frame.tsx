// The frame of every drag-sortable list of records: the shared gesture, the drop onto another
// row (reported as the two ids) and the floating copy of the dragged row.
import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import {
  DndContext,
  DragOverlay,
  MeasuringStrategy,
  useDndContext,
  type DragStartEvent,
} from "@dnd-kit/core";
import { SortableContext, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import type { VirtualRowProps } from "@/components/virtual_list";
import { cn } from "@/lib/cn";
import {
  dragAccessibility,
  dragCollision,
  dragModifiers,
  dropTarget,
  useEdgeScroll,
  useRowSensors,
} from "./drag";

export interface SortableFrameProps<T extends { id: number }> {
  // The rows of the list (a grouped list may leave them to `lookup`).
  items: readonly T[];
  // Finds a dragged row that is not one of `items` (a row of a grouped list or of a nested group).
  lookup?: (id: number) => T | undefined;
  // The two ids of a drop onto another row, and the id of the group they are in (if any).
  onReorder: (activeId: number, overId: number, group?: string) => void;
  // The floating copy of the dragged row.
  overlay: (item: T) => ReactNode;
  // The list; given the id of the dragged row, so that a windowed list keeps it drawn. Without
  // `grouped` the items form one sortable list; with it the children place a `SortableGroup`
  // around each group of rows, and a row moves only within its group.
  children: ReactNode | ((draggedId: number | null, dragged: T | null) => ReactNode);
  grouped?: boolean;
}

// Rows are measured only while a drag is on; those scrolled into view during it are measured as
// they come. Measured always, every row drawn by a scroll re-measured all drawn rows and woke
// each of them through dnd-kit's context.
const measuring = { droppable: { strategy: MeasuringStrategy.WhileDragging } };
// The floating copy lets the pointer through: the wheel over it scrolls the list under it (a
// fixed element would scroll nothing).
const overlayStyle = { pointerEvents: "none" } as const;

export function SortableFrame<T extends { id: number }>({
  items,
  lookup,
  onReorder,
  overlay,
  children,
  grouped = false,
}: SortableFrameProps<T>) {
  const sensors = useRowSensors();
  const edge = useEdgeScroll();
  const [dragged, setDragged] = useState<T | null>(null);
  const content = typeof children === "function" ? children(dragged?.id ?? null, dragged) : children;
  return (
    <DndContext
      sensors={sensors}
      collisionDetection={dragCollision}
      modifiers={dragModifiers}
      measuring={measuring}
      accessibility={dragAccessibility}
      // The list's own edge scrolling instead (drag.ts), which keeps its pace in a long list.
      autoScroll={false}
      onDragStart={(e: DragStartEvent) => {
        const id = Number(e.active.id);
        setDragged(items.find((i) => i.id === id) ?? lookup?.(id) ?? null);
        edge.start(e.activatorEvent);
      }}
      onDragEnd={(e) => {
        edge.stop();
        setDragged(null);
        const ids = dropTarget(e);
        if (ids) onReorder(...ids, groupOf(e.active.data.current));
      }}
      onDragCancel={() => {
        edge.stop();
        setDragged(null);
      }}
    >
      {grouped ? content : <SortableGroup ids={items.map((i) => i.id)}>{content}</SortableGroup>}
      <DragOverlay style={overlayStyle}>{dragged && overlay(dragged)}</DragOverlay>
    </DndContext>
  );
}

const groupOf = (data: Record<string, unknown> | undefined) => {
  const id = (data?.sortable as { containerId?: unknown } | undefined)?.containerId;
  return typeof id === "string" ? id : undefined;
};

// The rows of one group that sort among themselves. The same ids keep one array, so that an edit
// of a row does not wake every drawn row of the list through dnd-kit's context.
export function SortableGroup({
  id,
  ids,
  children,
}: {
  id?: string;
  ids: readonly number[];
  children: ReactNode;
}) {
  const held = useRef(ids);
  if (
    held.current !== ids &&
    (held.current.length !== ids.length || held.current.some((x, i) => x !== ids[i]))
  )
    held.current = ids;
  // The ids matter to a drag alone: while none is on (nor just ended, whose drop moves the rows
  // by them), a change of them (a row leaving) reaches the group's rows after the change is
  // drawn, as each change of them draws every drawn row of the group again.
  const dragging = useDndContext().active !== null;
  const dragged = useRef(false);
  useEffect(() => {
    dragged.current = dragging;
  });
  const later = useDeferredValue(held.current);
  const items = dragging || dragged.current ? held.current : later;
  return (
    <SortableContext id={id} items={items as number[]} strategy={verticalListSortingStrategy}>
      {children}
    </SortableContext>
  );
}

// The props that make an element the drag handle of its SortableItem.
export type DragHandleProps = Record<string, unknown>;

export interface SortableItemProps {
  id: number;
  // The item's accessible name.
  label: string;
  current?: boolean;
  // The props of a windowed list's row, when the item is one.
  rowProps?: VirtualRowProps;
  className?: string;
  // The item's content, given the props of its drag handle.
  children: (handle: DragHandleProps) => ReactNode;
}

// One record's list item in a SortableFrame: it follows the pointer while dragged and stays
// faded in its place.
export function SortableItem({ id, label, current, rowProps, className, children }: SortableItemProps) {
  const { attributes, listeners, setNodeRef, transform, transition, isDragging } = useSortable({
    id,
    data: { label },
    attributes: { role: "listitem" },
  });
  const measure = rowProps?.ref;
  const ref = useCallback(
    (el: HTMLElement | null) => {
      setNodeRef(el);
      measure?.(el);
    },
    [setNodeRef, measure],
  );
  // The group's context wakes every item when one of its rows comes or goes; the content is
  // drawn again only when its handle's props change.
  const handle = useSameShallow<DragHandleProps>({ ...attributes, ...listeners, role: undefined });
  const content = useMemo(() => children(handle), [children, handle]);
  return (
    <li
      ref={ref}
      data-index={rowProps?.["data-index"]}
      style={{ ...rowProps?.style, transform: CSS.Transform.toString(transform), transition }}
      className={cn(rowProps?.className, className, isDragging && "relative z-10 opacity-50")}
      aria-label={label}
      aria-current={current || undefined}
    >
      {content}
    </li>
  );
}

// The previous object while every one of its values stays the same.
function useSameShallow<T extends Record<string, unknown>>(next: T): T {
  const held = useRef(next);
  const prev = held.current;
  const keys = Object.keys(next);
  if (
    prev !== next &&
    (keys.length !== Object.keys(prev).length || keys.some((k) => !Object.is(prev[k], next[k])))
  )
    held.current = next;
  return held.current;
}
