// The drag gesture shared by the sortable lists: a pointer drag starts only after 8 pixels (so a
// click stays a click), the keyboard can move rows too, and rows move only up and down. Held
// near the top or bottom edge of the list's scrolling element, a pointer drag scrolls it.
import { useEffect, useMemo, useRef } from "react";
import {
  KeyboardSensor,
  PointerSensor,
  closestCenter,
  useSensor,
  useSensors,
  type Announcements,
  type CollisionDetection,
  type DragEndEvent,
  type Modifier,
  type ScreenReaderInstructions,
} from "@dnd-kit/core";
import { sortableKeyboardCoordinates } from "@dnd-kit/sortable";
import { scrollParent } from "@/components/list_scroll";

export const verticalAxisOnly: Modifier = ({ transform }) => ({ ...transform, x: 0 });

export const dragModifiers = [verticalAxisOnly];

// The rows a drag may land on are those of the dragged row's own list (one sortable group of a
// grouped list). With a pointer, the row under the pointer (a few pixels around it, so that the
// gap between two rows counts): a drop beside or below every row lands on none and changes
// nothing. By keyboard, the nearest row.
const SLACK = 4;
const containerOf = (data: { current?: Record<string, unknown> | null } | undefined) =>
  (data?.current?.sortable as { containerId?: unknown } | undefined)?.containerId;

export const dragCollision: CollisionDetection = (args) => {
  const own = containerOf(args.active.data);
  const candidates =
    own === undefined
      ? args.droppableContainers
      : args.droppableContainers.filter((c) => containerOf(c.data) === own);
  const point = args.pointerCoordinates;
  if (!point) return closestCenter({ ...args, droppableContainers: candidates });
  const under = candidates.filter((c) => {
    const r = args.droppableRects.get(c.id);
    return (
      !!r &&
      point.x >= r.left &&
      point.x <= r.right &&
      point.y >= r.top - SLACK &&
      point.y <= r.bottom + SLACK
    );
  });
  return under.length === 0 ? [] : closestCenter({ ...args, droppableContainers: under });
};

// Options of one identity: new ones would give every draggable row new listeners, and so draw
// every drawn row again, each time a list is drawn.
const POINTER = { activationConstraint: { distance: 8 } };
const KEYBOARD = { coordinateGetter: sortableKeyboardCoordinates };

export function useRowSensors() {
  return useSensors(useSensor(PointerSensor, POINTER), useSensor(KeyboardSensor, KEYBOARD));
}

// The two ids of a drop onto another row, or null for a drop onto itself, outside or cancelled.
export function dropTarget(e: Pick<DragEndEvent, "active" | "over">): [number, number] | null {
  if (!e.over || e.over.id === e.active.id) return null;
  return [Number(e.active.id), Number(e.over.id)];
}

// What a screen reader hears about a drag: the rows by the names their items carry.
const nameOf = (item: { id: string | number; data: { current?: Record<string, unknown> | null } }) => {
  const label = item.data.current?.label;
  return typeof label === "string" && label ? `「${label}」` : "这一项";
};

export const dragAnnouncements: Announcements = {
  onDragStart: ({ active }) => `已拿起${nameOf(active)}。`,
  onDragOver: ({ active, over }) =>
    over ? `${nameOf(active)}移到了${nameOf(over)}的位置。` : `${nameOf(active)}不在可放下的位置。`,
  onDragEnd: ({ active, over }) =>
    over && over.id !== active.id
      ? `${nameOf(active)}已放到${nameOf(over)}的位置。`
      : `${nameOf(active)}已放下，位置没有变。`,
  onDragCancel: ({ active }) => `已取消拖动，${nameOf(active)}回到原位。`,
};

export const dragInstructions: ScreenReaderInstructions = {
  draggable: "按空格键拿起这一项，用上下方向键移动，再按空格键放下，按 Esc 键取消。",
};

export const dragAccessibility = {
  announcements: dragAnnouncements,
  screenReaderInstructions: dragInstructions,
};

// The edge that scrolls: a fifth of the element's height, at most this many pixels.
const EDGE = 120;
// The speed at the edge itself, in pixels a second; it grows with the square of the depth into
// the edge, from nothing where the edge begins. By the time between frames, so that a list
// slow to draw (a long one) scrolls as fast as a quick one.
const FASTEST = 6000;

// Scrolls `el` while the pointer is held in one of its edges, towards the edge it moved to
// since `startY` (a drag begun near an edge does not run off at once); until the answered
// function is called.
function edgeScroll(el: HTMLElement, startY: number): () => void {
  let y = startY;
  let frame = 0;
  let last = 0;
  let carry = 0;
  const onMove = (e: PointerEvent) => {
    y = e.clientY;
  };
  const step = (now: number) => {
    const dt = last === 0 ? 0 : Math.min(now - last, 100) / 1000;
    last = now;
    const r = el.getBoundingClientRect();
    const zone = Math.min(EDGE, r.height / 5);
    const depth = (into: number) => Math.min(1, Math.max(0, into / zone)) ** 2;
    const speed =
      y > startY && y > r.bottom - zone
        ? FASTEST * depth(y - (r.bottom - zone))
        : y < startY && y < r.top + zone
          ? -FASTEST * depth(r.top + zone - y)
          : 0;
    carry += speed * dt;
    const whole = Math.trunc(carry);
    if (whole !== 0) {
      el.scrollTop += whole;
      carry -= whole;
    }
    if (speed === 0) carry = 0;
    frame = requestAnimationFrame(step);
  };
  document.addEventListener("pointermove", onMove, { passive: true });
  frame = requestAnimationFrame(step);
  return () => {
    cancelAnimationFrame(frame);
    document.removeEventListener("pointermove", onMove);
  };
}

// The edge scrolling of a frame's pointer drags: `start` with the event that began a drag,
// `stop` when it ends. A keyboard drag scrolls by its own steps.
export function useEdgeScroll() {
  const stop = useRef<(() => void) | null>(null);
  useEffect(() => () => stop.current?.(), []);
  return useMemo(
    () => ({
      start(activator: Event | null) {
        stop.current?.();
        stop.current = null;
        if (!(activator instanceof MouseEvent) || !(activator.target instanceof Element)) return;
        const el = scrollParent(activator.target);
        if (el) stop.current = edgeScroll(el, activator.clientY);
      },
      stop() {
        stop.current?.();
        stop.current = null;
      },
    }),
    [],
  );
}
