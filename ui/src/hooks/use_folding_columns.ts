// A list column beside its detail (Projects, Collections). Below 1024 px the two share no width:
// while something is shown the list folds away and the detail has the window's width, with a
// back button; back on the list, the list has it. The focus follows the user both ways.
import { useRef, useState } from "react";

// The list's entry of what is shown: a card's focusable row, or a button of its own.
const CHOSEN_ENTRY = '[aria-current="true"] [tabindex="0"], button[aria-current="true"]';

export function useFoldingColumns(shown: boolean) {
  const [browsing, setBrowsing] = useState(false);
  const listRef = useRef<HTMLElement>(null);
  const backRef = useRef<HTMLButtonElement>(null);
  const folded = shown && !browsing;
  const listOnly = shown && browsing;
  return {
    folded,
    // The detail is hidden below 1024 px.
    listOnly,
    listClass: folded ? "hidden w-80 lg:flex" : listOnly ? "flex flex-1 lg:w-80 lg:flex-none" : "flex w-80",
    listRef,
    backRef,
    showList() {
      setBrowsing(true);
      requestAnimationFrame(() => listRef.current?.querySelector<HTMLElement>(CHOSEN_ENTRY)?.focus());
    },
    // After a choice from the list. A hidden back button (a wide window) takes no focus, which
    // then stays on the list.
    chosen() {
      setBrowsing(false);
      requestAnimationFrame(() => backRef.current?.focus());
    },
  };
}
