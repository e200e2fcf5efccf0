// How a windowed list's scrolling element moves: by the keys that scroll a page, and back to
// where it was when the user returns to a page.
//
// The keys: the browser scrolls smoothly for Home, End, the page keys and the space bar, and
// the windowed list's own scroll corrections (a row measured above the view keeps the rows in
// place) end such a scroll halfway. The list therefore jumps there itself; for End it stays at
// the end while the rows drawn there are measured and the list's height settles.

// The nearest scrolling ancestor of an element (the document's scrolling element at the top).
export function scrollParent(el: Element): HTMLElement | null {
  for (let p = el.parentElement; p; p = p.parentElement) {
    const { overflowY } = getComputedStyle(p);
    if (overflowY === "auto" || overflowY === "scroll") return p;
  }
  return document.scrollingElement instanceof HTMLElement ? document.scrollingElement : null;
}

// Where a key press answers itself: a text field moves its caret, a menu or a picker its choice.
const OWN_KEYS =
  "input, textarea, select, [contenteditable]:not([contenteditable=false]), [role=textbox], [role=combobox], [role=listbox], [role=menu], [role=menubar], [role=grid], [role=slider], [role=spinbutton], [role=tablist], [role=radiogroup], [role=tree]";
// Where the space bar presses what has the focus instead of scrolling.
const PRESSABLE =
  "button, a[href], summary, [role=button], [role=link], [role=checkbox], [role=switch], [role=radio], [role=tab], [role=option], [role=menuitem]";

// The last element pressed by the pointer: a key pressed with the focus on the page's body
// scrolls the scrolling element the user last clicked in. Held weakly: the last press is often
// in a part that then closes (the detail panel's close button), and a strong hold would keep
// that part's whole detached tree alive until the next press.
let lastPressed: WeakRef<Node> | null = null;
let watchingPresses = false;
function watchPresses() {
  if (watchingPresses) return;
  watchingPresses = true;
  document.addEventListener(
    "pointerdown",
    (e) => {
      lastPressed = e.target instanceof Node ? new WeakRef(e.target) : null;
    },
    { capture: true, passive: true },
  );
}

// The scroll a key asks for, or null when the key is not one that scrolls here.
function keyTarget(e: KeyboardEvent, el: HTMLElement): number | "end" | null {
  if (e.defaultPrevented || e.altKey || e.metaKey) return null;
  const target = e.target instanceof Element ? e.target : null;
  const onBody = !target || target === document.body || target === document.documentElement;
  const pressed = lastPressed?.deref();
  if (onBody ? !pressed || !el.contains(pressed) : !el.contains(target)) return null;
  if (target && !onBody && target.closest(OWN_KEYS)) return null;
  const page = Math.max(el.clientHeight * 0.8, el.clientHeight - 40);
  switch (e.key) {
    case "Home":
      return 0;
    case "End":
      return "end";
    case "PageDown":
      return e.ctrlKey || e.shiftKey ? null : el.scrollTop + page;
    case "PageUp":
      return e.ctrlKey || e.shiftKey ? null : el.scrollTop - page;
    case " ":
      if (e.ctrlKey || (target && !onBody && target.closest(PRESSABLE))) return null;
      return el.scrollTop + (e.shiftKey ? -page : page);
    default:
      return null;
  }
}

const pins = new WeakMap<HTMLElement, () => void>();

// Keeps the element at its end until it stands there and its height has not changed for a few
// frames and a moment (the rows drawn there measured), or the user scrolls it. The moment counts
// as well as the frames: on a loaded machine the rows drawn at the end may be measured only after
// several frames have gone by, and a pin let go then would leave the list short of its end.
const PIN_STILL_FRAMES = 10;
const PIN_STILL_MS = 500;
const PIN_LIMIT_MS = 20_000;
function pinToEnd(el: HTMLElement) {
  pins.get(el)?.();
  let frame = 0;
  let still = 0;
  let stillSince = 0;
  let height = -1;
  const started = performance.now();
  const stop = () => {
    cancelAnimationFrame(frame);
    el.removeEventListener("wheel", stop);
    el.removeEventListener("pointerdown", stop);
    el.removeEventListener("touchstart", stop);
    document.removeEventListener("keydown", stop, true);
    if (pins.get(el) === stop) pins.delete(el);
  };
  const step = () => {
    const now = performance.now();
    const max = el.scrollHeight - el.clientHeight;
    if (el.scrollTop < max - 1) el.scrollTop = max;
    if (el.scrollHeight === height) still += 1;
    else {
      still = 0;
      stillSince = now;
    }
    height = el.scrollHeight;
    const atEnd = el.scrollTop >= el.scrollHeight - el.clientHeight - 1;
    const settled = atEnd && still >= PIN_STILL_FRAMES && now - stillSince >= PIN_STILL_MS;
    if (settled || now - started > PIN_LIMIT_MS) stop();
    else frame = requestAnimationFrame(step);
  };
  pins.set(el, stop);
  el.addEventListener("wheel", stop, { passive: true });
  el.addEventListener("pointerdown", stop, { passive: true });
  el.addEventListener("touchstart", stop, { passive: true });
  document.addEventListener("keydown", stop, true);
  step();
}

// Answers the scrolling keys for `el` (a list's scrolling element) until the returned function
// is called. Several lists of one element answer a key once: the first marks it handled.
export function listenScrollKeys(el: HTMLElement): () => void {
  watchPresses();
  const onKey = (e: KeyboardEvent) => {
    const to = keyTarget(e, el);
    if (to === null) return;
    e.preventDefault();
    pins.get(el)?.();
    if (to === "end") pinToEnd(el);
    else el.scrollTo({ top: Math.max(0, to), behavior: "instant" });
  };
  document.addEventListener("keydown", onKey);
  return () => {
    document.removeEventListener("keydown", onKey);
    pins.get(el)?.();
  };
}

// Where the lists of a page were: per entry of the browser's history (the router's key of it),
// each list's first row on screen and how far from the top of the view it was (or, with the
// list's top in view, the scroll position), and the measured heights of the rows, so that a list
// drawn again for Back lands where it was. Rows the list has not drawn have only estimated
// heights, which may have changed meanwhile: the row on screen is what is kept.
export interface ListPlace {
  top: number;
  row?: { key: string; offset: number };
}
interface Place {
  lists: Map<number, ListPlace>;
  sizes: Map<string, number>;
}
const places = new Map<string, Place>();
const KEPT_PLACES = 20;

export const historyEntry = () => {
  const state: unknown = history.state;
  const key = state && typeof state === "object" ? (state as { key?: unknown }).key : undefined;
  return typeof key === "string" ? key : "default";
};

// The page's lists, in document order: a list's number among them names its place.
export function pageListNumber(root: HTMLElement): number | null {
  const main = root.closest("main");
  if (!main) return null;
  const lists = [...main.querySelectorAll<HTMLElement>("[data-virtual-list]")].filter(
    (l) => !l.parentElement?.closest("[data-virtual-list]"),
  );
  const n = lists.indexOf(root);
  return n < 0 ? null : n;
}

export const savedSizes = (entry: string) => places.get(entry)?.sizes ?? null;
export const savedPlace = (entry: string, list: number) => places.get(entry)?.lists.get(list) ?? null;

export function savePlace(
  entry: string,
  list: number,
  place: ListPlace,
  sizes: readonly { key: string | number | bigint; size: number }[],
) {
  let saved = places.get(entry);
  if (saved) places.delete(entry);
  else saved = { lists: new Map(), sizes: new Map() };
  places.set(entry, saved);
  saved.lists.set(list, place);
  for (const { key, size } of sizes) saved.sizes.set(String(key), size);
  while (places.size > KEPT_PLACES) places.delete(places.keys().next().value as string);
}
