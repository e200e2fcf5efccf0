// The drag gesture shared by the sortable lists: a pointer drag starts only after 8 pixels (so a
// click stays a click), the keyboard can move rows too, and rows move only up and down.
import {
  KeyboardSensor,
  PointerSensor,
  closestCenter,
  useSensor,
  useSensors,
  type DragEndEvent,
  type Modifier,
} from "@dnd-kit/core";
import { sortableKeyboardCoordinates } from "@dnd-kit/sortable";

export const verticalAxisOnly: Modifier = ({ transform }) => ({ ...transform, x: 0 });

export const dragModifiers = [verticalAxisOnly];
export const dragCollision = closestCenter;

export function useRowSensors() {
  return useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 8 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
}

// The two ids of a drop onto another row, or null for a drop onto itself, outside or cancelled.
export function dropTarget(e: Pick<DragEndEvent, "active" | "over">): [number, number] | null {
  if (!e.over || e.over.id === e.active.id) return null;
  return [Number(e.active.id), Number(e.over.id)];
}
