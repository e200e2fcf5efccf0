import { useEffect, useRef } from "react";

// Calls `onPress` for a pointer press outside a floating part while `open`. Radix listens for
// such presses on the document, which the controls of a list's rows never reach: they stop
// their presses on the way up, so that no drag starts from them. This listens ahead of them.
export function usePressOutside(open: boolean, inside: (target: Element) => boolean, onPress: () => void) {
  const latest = useRef({ inside, onPress });
  latest.current = { inside, onPress };
  useEffect(() => {
    if (!open) return;
    const listener = (e: PointerEvent) => {
      const target = e.target instanceof Element ? e.target : null;
      if (target && latest.current.inside(target)) return;
      latest.current.onPress();
    };
    document.addEventListener("pointerdown", listener, true);
    return () => document.removeEventListener("pointerdown", listener, true);
  }, [open]);
}
