// Keeps the toasts clear of an element at the bottom of the window (the detail panel's status
// bar and the forms it opens): its distance from the window's bottom edge goes to the UI store,
// which the toast area adds to its bottom offset.
//
// Not a CSS variable on the document's root: each change of the root's style (every element's
// style is worked out afresh) left WebKit about 1 MiB it never gave back, and the panel opens
// and closes all day.
import { useLayoutEffect, type RefObject } from "react";
import { useUiStore } from "@/stores";

export function useToastClearance(ref: RefObject<HTMLElement | null>, ...watch: unknown[]): void {
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const { setToastLift } = useUiStore.getState();
    const update = () =>
      setToastLift(Math.max(0, Math.round(window.innerHeight - el.getBoundingClientRect().top)));
    update();
    const resized = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(update);
    resized?.observe(el);
    window.addEventListener("resize", update);
    return () => {
      resized?.disconnect();
      window.removeEventListener("resize", update);
      setToastLift(0);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- `watch` names what moves the element
  }, [ref, ...watch]);
}
