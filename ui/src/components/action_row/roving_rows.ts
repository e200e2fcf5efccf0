// A list of openable rows as one stop of the Tab key: the row last focused (at first the first
// one drawn) is the list's stop, and every other row and every control inside a row is left out
// of the Tab order. The keys then walk the list:
//
// - the up and down arrows move to the row above and below (subtask rows included, in the order
//   shown); from a control, to the row next to its own;
// - the right and left arrows move along the focused row's controls (the row itself first, then
//   its drag grip, whose up and down arrows are the drag's);
// - Enter opens the row (OpenableRow), the space bar presses its done check box, the menu key or
//   Shift+F10 opens its menu.
//
// The Home and End keys and the page keys keep scrolling the list (list_scroll.ts). The keys are
// taken on the list's element before they reach the scrolling element, whose space bar would
// scroll. Rows are drawn and dropped as the windowed list scrolls: new ones come out of the Tab
// order as they are added, and when the stop's row has gone, the first row drawn is the stop.
import { useLayoutEffect, type RefObject } from "react";

// What marks a row (OpenableRow), its done check box and its menu button.
export const ROW = "[data-roving-row]";
const DONE = "[data-row-done]";
const MENU = "[data-row-menu]";
const GRIP = "[data-row-grip]";
const FOCUSABLE =
  "button, a[href], input, select, textarea, [tabindex]:not([tabindex='-1']), [role=button], [role=checkbox]";

const rowsIn = (list: HTMLElement) => Array.from(list.querySelectorAll<HTMLElement>(ROW));
// The row an element is or sits in.
const rowOf = (el: Element | null) => (el ? el.closest<HTMLElement>(ROW) : null);
// The controls of a row, not those of a row nested in it (a parent's subtasks).
const controlsOf = (row: HTMLElement) =>
  Array.from(row.querySelectorAll<HTMLElement>(FOCUSABLE)).filter((el) => rowOf(el) === row);
// Those the arrows move to: enabled and drawn (asked only on a key, as it reads the layout).
const reachable = (row: HTMLElement) =>
  controlsOf(row).filter((el) => !(el as HTMLButtonElement).disabled && el.getClientRects().length > 0);

function press(el: HTMLElement | null | undefined) {
  if (!el || el.getAttribute("aria-readonly") === "true") return;
  el.click();
}

// Leaves everything in the list out of the Tab order but `stop`.
function settle(list: HTMLElement, stop: HTMLElement | null) {
  const rows = rowsIn(list);
  const current = stop && list.contains(stop) ? stop : rows[0];
  for (const row of rows) {
    const want = row === current ? "0" : "-1";
    if (row.getAttribute("tabindex") !== want) row.setAttribute("tabindex", want);
    for (const el of controlsOf(row))
      if (el.getAttribute("tabindex") !== "-1") el.setAttribute("tabindex", "-1");
  }
  return current ?? null;
}

export function useRovingRows(listRef: RefObject<HTMLElement | null>) {
  useLayoutEffect(() => {
    const list = listRef.current;
    if (!list) return;
    let stop: HTMLElement | null = settle(list, null);
    const observer = new MutationObserver(() => {
      stop = settle(list, stop);
    });
    observer.observe(list, { childList: true, subtree: true });

    const onFocusIn = (e: FocusEvent) => {
      const row = rowOf(e.target as Element);
      if (row && row !== stop && list.contains(row)) stop = settle(list, row);
    };
    const moveRow = (from: HTMLElement, by: number) => {
      const rows = rowsIn(list);
      const next = rows[rows.indexOf(from) + by];
      if (next) {
        next.focus();
        next.scrollIntoView({ block: "nearest" });
      }
    };
    const onKeyDown = (e: KeyboardEvent) => {
      if (e.defaultPrevented || e.altKey || e.metaKey) return;
      const target = e.target as HTMLElement;
      const row = rowOf(target);
      // Keys inside a popover or menu portalled out of the list never reach here. The drag grip
      // keeps the up and down arrows, which move the row once it is lifted (and the others
      // while it is).
      if (!row || !list.contains(row)) return;
      if (
        target.matches(GRIP) &&
        (e.key === "ArrowDown" || e.key === "ArrowUp" || target.getAttribute("aria-pressed") === "true")
      )
        return;
      const onRow = target === row;
      const menuKey = e.key === "ContextMenu" || (e.key === "F10" && e.shiftKey);
      if (e.ctrlKey && !menuKey) return;
      if (menuKey) {
        e.preventDefault();
        press(row.querySelector<HTMLElement>(MENU));
      } else if (e.key === "ArrowDown" || e.key === "ArrowUp") {
        // The menu button opens its menu with the down arrow.
        if (!onRow && target.getAttribute("aria-haspopup") === "menu") return;
        e.preventDefault();
        if (onRow) moveRow(row, e.key === "ArrowDown" ? 1 : -1);
        else row.focus();
      } else if (e.key === "ArrowRight" || e.key === "ArrowLeft") {
        const stops = [row, ...reachable(row)];
        const next = stops[stops.indexOf(target) + (e.key === "ArrowRight" ? 1 : -1)];
        if (!next) return;
        e.preventDefault();
        next.focus();
      } else if (e.key === " " && onRow) {
        e.preventDefault();
        press(Array.from(row.querySelectorAll<HTMLElement>(DONE)).find((el) => rowOf(el) === row));
      }
    };
    list.addEventListener("focusin", onFocusIn);
    list.addEventListener("keydown", onKeyDown);
    return () => {
      observer.disconnect();
      list.removeEventListener("focusin", onFocusIn);
      list.removeEventListener("keydown", onKeyDown);
    };
  }, [listRef]);
}
