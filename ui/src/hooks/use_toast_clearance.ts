// Keeps the toasts clear of an element at the bottom of the window (the detail panel's status
// bar and the forms it opens): its distance from the window's bottom edge goes to the UI store,
// which the toast area adds to its bottom offset.
//
// Not a CSS variable in the root's inline style: WebKit keeps memory for each custom property
// written into an element's inline style, the more the larger the tree below it, until its
// memory limit presses it (bench/style_memory.sh), and the panel opens and closes all day.
import { useLayoutEffect, type RefObject } from "react";
import { useUiStore } from "@/stores";

export function useToastClearance(ref: RefObject<HTMLElement | null>, ...watch: unknown[]): void {
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const { setToastLift } = useUiStore.getState();
    const update = () =>
      setToastLift(Math.max(0, Math.round(window.innerHeight - el.getBoundingClientRect().top)));
    // A change of size is taken up at the next frame, not inside the observer's callback: the
    // toast area drawn again there would change sizes the observers of this frame have seen.
    let frame = 0;
    const later = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(update);
    };
    update();
    const resized = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(later);
    resized?.observe(el);
    window.addEventListener("resize", later);
    return () => {
      cancelAnimationFrame(frame);
      resized?.disconnect();
      window.removeEventListener("resize", later);
      setToastLift(0);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- `watch` names what moves the element
  }, [ref, ...watch]);
}
