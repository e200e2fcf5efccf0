// Keeps the toasts clear of an element at the bottom of the window (the detail panel's status
// bar and the forms it opens): its distance from the window's bottom edge is published as the
// CSS variable --toast-lift, which the toast area adds to its bottom offset.
import { useLayoutEffect, type RefObject } from "react";

export function useToastClearance(ref: RefObject<HTMLElement | null>, ...watch: unknown[]): void {
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const root = document.documentElement.style;
    const update = () =>
      root.setProperty(
        "--toast-lift",
        `${Math.max(0, window.innerHeight - el.getBoundingClientRect().top)}px`,
      );
    update();
    const resized = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(update);
    resized?.observe(el);
    window.addEventListener("resize", update);
    return () => {
      resized?.disconnect();
      window.removeEventListener("resize", update);
      root.removeProperty("--toast-lift");
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- `watch` names what moves the element
  }, [ref, ...watch]);
}
