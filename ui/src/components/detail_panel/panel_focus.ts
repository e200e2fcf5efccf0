// Where the keyboard focus goes with the detail panel. A row opened from the keyboard hands the
// focus to the panel's title; closing the panel (Escape, its close button) gives the focus back
// to the row the panel was opened from, which its list keeps drawn meanwhile wherever it is
// scrolled. When that row has left its list, the row now in its place takes the focus.
import { useEffect, useSyncExternalStore, type RefObject } from "react";
import { holdRow } from "@/components/ui/row_hold";

interface Opener {
  // What takes the focus back.
  el: HTMLElement;
  // The windowed list of its row and the row's index there, for a row that has left it.
  list: Element | null;
  index: string | null;
}

let opener: Opener | null = null;
let focusTitle = false;
let version = 0;
const listeners = new Set<() => void>();
const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => listeners.delete(listener);
};
const current = () => version;

// Says that the panel is being opened from `el` (a row, or a control of it); from the keyboard,
// the panel's title takes the focus once it shows.
export function openedFrom(el: HTMLElement, byKeyboard: boolean) {
  const row = el.closest("[data-index]");
  opener = {
    el,
    list: row?.parentElement?.closest("[data-virtual-list]") ?? null,
    index: row?.getAttribute("data-index") ?? null,
  };
  focusTitle = byKeyboard;
  version++;
  for (const listener of listeners) listener();
}

// The row now at the opener's place in its list, or the one before it at the list's end.
function rowInPlace(from: Opener): HTMLElement | null {
  if (!from.list || from.index === null) return null;
  const own = (i: number) =>
    [...from.list!.querySelectorAll<HTMLElement>(`[data-index="${i}"]`)].find(
      (el) => el.parentElement?.closest("[data-virtual-list]") === from.list,
    );
  const i = Number(from.index);
  const row = own(i) ?? own(i - 1);
  if (!row) return null;
  return row.matches("[tabindex]") ? row : row.querySelector<HTMLElement>("[tabindex='0'], button, a[href]");
}

// Whether the focus was lost with the panel: on the body, or on nothing any longer shown.
const focusLost = () => {
  const active = document.activeElement;
  return !active || active === document.body || !active.isConnected;
};

// The panel's part: `shown` while it shows an action, `title` its title's element.
export function usePanelFocus(shown: boolean, actionId: number | null, title: RefObject<HTMLElement | null>) {
  const opened = useSyncExternalStore(subscribe, current);

  useEffect(() => {
    const from = opener;
    if (!shown || !from) return;
    const release = holdRow(from.el);
    return () => {
      if (opener === from) {
        opener = null;
        if (focusLost()) (from.el.isConnected ? from.el : rowInPlace(from))?.focus();
      }
      release();
    };
  }, [shown, opened]);

  useEffect(() => {
    if (!shown || !focusTitle) return;
    focusTitle = false;
    title.current?.focus();
  }, [shown, opened, actionId, title]);
}
