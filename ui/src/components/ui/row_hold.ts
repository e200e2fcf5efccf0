// Keeping a row of a windowed list drawn while something of it is open: a menu, picker or dialog
// whose focus lies in a portal outside the list, which would otherwise forget the row once it
// has scrolled away (and the open thing with it). The row's lists answer the event.
import { useLayoutEffect, type RefObject } from "react";

// Each list the row is in (a nested list's row sits in a row of the outer list too) adds the
// function that lets it go.
export const HOLD_ROW = "kelmora-hold-row";

// Keeps the row `el` sits in drawn until the answered function is called; outside a windowed
// list it does nothing.
export function holdRow(el: HTMLElement): () => void {
  const releases: (() => void)[] = [];
  el.dispatchEvent(new CustomEvent(HOLD_ROW, { bubbles: true, detail: releases }));
  return () => {
    for (const release of releases) release();
  };
}

// Holds the row of `ref` drawn while `held`, and a moment longer: a menu, popover or dialog gives
// the focus back to its button in a task after it has closed, and the row must still be there
// to take it (the focus then keeps it drawn).
export function useRowHold(ref: RefObject<HTMLElement | null>, held: boolean) {
  useLayoutEffect(() => {
    const el = ref.current;
    if (!held || !el) return;
    const release = holdRow(el);
    return () => void setTimeout(() => setTimeout(release));
  }, [held, ref]);
}
