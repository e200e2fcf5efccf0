// The one windowed list of the page: of a long list only the rows on screen and a small margin
// are drawn, in the page's own scrolling element (the nearest scrolling ancestor). Rows are
// measured as drawn, so they may have any height and change it.
//
// Rows stay in the normal flow: the first drawn row is pushed down by a top margin as tall as the
// rows above it, and the list keeps the height of all its rows. Grouped lists (headings and
// their rows) are one flat list of rows, each row naming the frames it sits in (a section, a
// list with its name); the frames of the drawn rows are drawn around them, so a heading and its
// rows keep their section. Frames and rows carry no outer margins: the space between rows is
// part of a row.
//
// A list nested in a row of another list shares its scrolling element, but only the outer list
// ever scrolls it: the nested one starts from the element's current offset and never writes one
// of its own (the library writes its offset into the element when it attaches, which would send
// the page back to the top each time a row with a nested list is drawn), and the outer list
// already keeps the rows in place when the nested one changes its height.
//
// Some rows stay drawn when they scroll away: the row holding the keyboard focus (so the focus
// survives the scroll there and back), the rows named by `keep` (the dragged one) and the rows
// held by something of theirs (ui/row_hold.ts: an open menu, picker or dialog, whose focus lies
// in a portal outside the list, or the row the detail panel was opened from).
//
// For assistive technology each row of a list item tells its place in its group (the innermost
// frame) and the group's size, as only the drawn rows are in the document. Those attributes,
// like the index, are written by the list onto the drawn rows, so that a row coming or going
// above does not draw the rows below again.
//
// The outer list keeps what is on screen where it is when rows come or go above the view, and
// answers the scrolling keys and Back (list_scroll.ts).
import {
  createContext,
  Fragment,
  useContext,
  useCallback,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
  type FocusEvent,
  type ReactNode,
} from "react";
import {
  defaultRangeExtractor,
  measureElement as measuredSize,
  useVirtualizer,
  type Range,
  type Virtualizer,
} from "@tanstack/react-virtual";
import { HOLD_ROW } from "@/components/ui/row_hold";
import { cn } from "@/lib/cn";
import {
  historyEntry,
  listenScrollKeys,
  pageListNumber,
  savedPlace,
  savedSizes,
  savePlace,
  scrollParent,
} from "./list_scroll";

// A wrapper around the drawn rows of one group, drawn once around all of them.
export interface ListFrame {
  key: string;
  render: (children: ReactNode) => ReactNode;
}

// What the element at the root of a row must carry.
export interface VirtualRowProps {
  ref: (el: HTMLElement | null) => void;
  "data-index": number;
  style: CSSProperties;
  className: string;
}

export interface VirtualListProps<R> {
  rows: readonly R[];
  rowKey: (row: R) => string;
  // The frames the row sits in, outermost first.
  rowFrames?: (row: R) => readonly ListFrame[];
  // Draws one row; its root element takes `props` (merge `className` and `style`).
  renderRow: (row: R, props: VirtualRowProps) => ReactNode;
  estimateSize?: (row: R) => number;
  // Keys of rows drawn wherever the list is scrolled.
  keep?: readonly string[];
  // The list's own element ("div" or "ul").
  as?: "div" | "ul";
  className?: string;
  "aria-label"?: string;
  // Called when the drawn rows reach the end of the list (or the list does not fill its view).
  onEndReached?: () => void;
  overscan?: number;
  // Whether a row is an item of its group (its root a list item), counted in the group's size;
  // every row is when not given.
  isItem?: (row: R) => boolean;
}

// A row's index is left out: when a row above is added or removed, the list moves the index
// attribute of the drawn rows itself, so that the rows below are not drawn again.
const sameRowProps = (a?: VirtualRowProps, b?: VirtualRowProps) =>
  a === b ||
  (!!a && !!b && a.ref === b.ref && a.className === b.className && a.style.marginTop === b.style.marginTop);

// For React.memo of a row: props are equal when every one is the same value; the row's list props by their parts.
export function sameProps<P extends { rowProps?: VirtualRowProps }>(a: P, b: P): boolean {
  for (const key of Object.keys(a) as (keyof P)[])
    if (key !== "rowProps" && !Object.is(a[key], b[key])) return false;
  return Object.keys(a).length === Object.keys(b).length && sameRowProps(a.rowProps, b.rowProps);
}

// The list's top within the scrolled content of its scrolling element.
const offsetIn = (el: HTMLElement, scroller: HTMLElement) =>
  el.getBoundingClientRect().top -
  scroller.getBoundingClientRect().top +
  scroller.scrollTop -
  scroller.clientTop;

const ROW_CLASS = "flow-root";

// The scrolling element of the list a nested list sits in.
const OuterScroller = createContext<{ current: HTMLElement | null } | null>(null);

const noScroll = () => {};
const noAdjust = () => false;

// A row's place in its group and the group's size (null for a row that is no item), for the drawn
// rows only: a group is the run of rows around a row that share its innermost frame (drawn as one
// frame), counted once per list of rows when one of its rows is first asked for, so that a change
// of one group does not count the rows of all the others.
function placeFinder<R>(
  rows: readonly R[],
  rowFrames: ((row: R) => readonly ListFrame[]) | undefined,
  isItem: ((row: R) => boolean) | undefined,
) {
  const groupOf = (i: number) => {
    const frames = rowFrames?.(rows[i]);
    return frames && frames.length > 0 ? frames[frames.length - 1].key : "";
  };
  const item = (i: number) => !isItem || isItem(rows[i]);
  // The runs counted so far: where each starts, its items' places, its size.
  const runs: { start: number; place: Int32Array; size: number }[] = [];
  return (i: number): { place: number; size: number } | null => {
    if (i < 0 || i >= rows.length || !item(i)) return null;
    let run = runs.find((r) => i >= r.start && i < r.start + r.place.length);
    if (!run) {
      const g = groupOf(i);
      let start = i;
      while (start > 0 && groupOf(start - 1) === g) start--;
      let end = i + 1;
      while (end < rows.length && groupOf(end) === g) end++;
      const place = new Int32Array(end - start);
      let n = 0;
      for (let k = start; k < end; k++) if (item(k)) place[k - start] = ++n;
      run = { start, place, size: n };
      runs.push(run);
    }
    return { place: run.place[i - run.start], size: run.size };
  };
}

// Finds rows by key, first near where `lastPlaces` saw them (a row coming or going above moves
// the others by one or a few), else by a walk of the list; what it finds it notes there.
const NEAR = 4;
const NOTED_AT_MOST = 64;
function rowFinder<R>(rows: readonly R[], rowKey: (row: R) => string, lastPlaces: Map<string, number>) {
  const at = (i: number, key: string) => i >= 0 && i < rows.length && rowKey(rows[i]) === key;
  return {
    get(key: string): number | undefined {
      const last = lastPlaces.get(key);
      let found = -1;
      if (last !== undefined)
        for (let d = 0; d <= NEAR && found < 0; d++)
          if (at(last - d, key)) found = last - d;
          else if (at(last + d, key)) found = last + d;
      if (found < 0) found = rows.findIndex((r) => rowKey(r) === key);
      if (found < 0) {
        lastPlaces.delete(key);
        return undefined;
      }
      if (!lastPlaces.has(key) && lastPlaces.size >= NOTED_AT_MOST) lastPlaces.clear();
      lastPlaces.set(key, found);
      return found;
    },
  };
}

// The roles that may tell their place in a set: a heading row of a group tells none.
const inSet = (el: Element) => {
  const role = el.getAttribute("role");
  return role === null
    ? el.localName === "li"
    : role === "listitem" || role === "option" || role === "treeitem";
};

const setAttr = (el: Element, name: string, value: string) => {
  if (el.getAttribute(name) !== value) el.setAttribute(name, value);
};

export function VirtualList<R>({
  rows,
  rowKey,
  rowFrames,
  renderRow,
  estimateSize,
  keep,
  as: Root = "div",
  className,
  "aria-label": ariaLabel,
  onEndReached,
  overscan = 6,
  isItem,
}: VirtualListProps<R>) {
  const rootRef = useRef<HTMLElement | null>(null);
  const outer = useContext(OuterScroller);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const scrollerRef = useRef<HTMLElement | null>(null);
  scrollerRef.current = scroller;
  const [margin, setMargin] = useState(0);
  // The list's top last asked for (the state's once drawn): a scroll or a change of size that
  // leaves it where it is draws nothing again.
  const askedMargin = useRef(0);
  const moveMargin = useCallback((next: number) => {
    if (Math.abs(askedMargin.current - next) < 1) return;
    askedMargin.current = next;
    setMargin(next);
  }, []);
  const [focusedKey, setFocusedKey] = useState<string | null>(null);
  // The rows held by something of theirs, by the token of each hold.
  const [held, setHeld] = useState<ReadonlyMap<object, string>>(() => new Map());

  // Where the page's list was when the user left this entry of the history (an outer list
  // only: a nested one follows its row).
  const [entry] = useState(historyEntry);
  const [initialSizes] = useState(() =>
    [...((outer ? null : savedSizes(entry)) ?? [])].map(([key, size]) => ({
      key,
      size,
      index: 0,
      start: 0,
      end: size,
      lane: 0,
    })),
  );

  // Where the rows the list looks up by key are (the focused, held and kept ones, the one on
  // screen at the top): near where they were in the list before, so that a change of the rows
  // does not index all of them.
  const [lastPlaces] = useState(() => new Map<string, number>());
  const indexOf = useMemo(() => rowFinder(rows, rowKey, lastPlaces), [rows, rowKey, lastPlaces]);
  const kept = useMemo(() => {
    const out: number[] = [];
    for (const key of [focusedKey, ...held.values(), ...(keep ?? [])]) {
      const i = key === null ? undefined : indexOf.get(key);
      if (i !== undefined) out.push(i);
    }
    return out;
  }, [focusedKey, held, keep, indexOf]);
  const placeOf = useMemo(() => placeFinder(rows, rowFrames, isItem), [rows, rowFrames, isItem]);

  const getItemKey = useCallback((i: number) => rowKey(rows[i]), [rows, rowKey]);
  const rangeExtractor = useCallback(
    (range: Range) => {
      const base = defaultRangeExtractor(range);
      if (kept.length === 0) return base;
      return [...new Set([...base, ...kept])].sort((a, b) => a - b);
    },
    [kept],
  );

  // The guess of each row measured so far, as it was when the row was measured: a row whose guess
  // changes while it is not drawn (its subtasks came in) was measured as something it no longer
  // is, and is taken at its new guess until drawn again. Else, coming into view (a row above it
  // leaving), it would be drawn at its new height and found wrong only once measured, after the
  // frame, and the list drawn a second time.
  const rowsNow = useRef(rows);
  rowsNow.current = rows;
  const [guessedAs] = useState(() => new Map<string, number>());
  const measureRow = useCallback(
    (el: Element, entry: ResizeObserverEntry | undefined, v: Virtualizer<HTMLElement, Element>) => {
      const row = rowsNow.current[v.indexFromElement(el)];
      if (row !== undefined && estimateSize) guessedAs.set(rowKey(row), estimateSize(row));
      return measuredSize(el, entry, v);
    },
    [estimateSize, rowKey, guessedAs],
  );

  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller,
    estimateSize: (i) => (estimateSize ? estimateSize(rows[i]) : 40),
    measureElement: measureRow,
    getItemKey,
    overscan,
    scrollMargin: margin,
    rangeExtractor,
    initialRect: { width: 0, height: typeof window === "undefined" ? 800 : window.innerHeight },
    initialOffset: () => (outer ?? scrollerRef).current?.scrollTop ?? 0,
    initialMeasurementsCache: initialSizes,
    ...(outer ? { scrollToFn: noScroll } : {}),
  });
  // A nested list never moves the element, so it must not reckon with a move of its own either:
  // the library would take a row measured above the view for a scroll it made, and then draw
  // its rows for a place the element never went to.
  if (outer) virtualizer.shouldAdjustScrollPositionOnItemSizeChange = noAdjust;

  const guessedWith = useRef(estimateSize);
  useLayoutEffect(() => {
    if (guessedWith.current === estimateSize || !estimateSize) return;
    guessedWith.current = estimateSize;
    if (guessedAs.size === 0) return;
    const at = new Map<string, number>();
    rows.forEach((r, i) => at.set(rowKey(r), i));
    for (const [key, was] of guessedAs) {
      const i = at.get(key);
      if (i === undefined) guessedAs.delete(key);
      else if (!virtualizer.elementsCache.has(key)) {
        const now = estimateSize(rows[i]);
        if (now === was) continue;
        guessedAs.delete(key);
        virtualizer.resizeItem(i, now);
      }
    }
  }, [estimateSize, rows, rowKey, guessedAs, virtualizer]);

  // Find the scrolling element once mounted, and follow where the list sits in it: content
  // above it may change, and a nested list moves with the rows above its own row. An outer
  // list goes back to where it was for Back, answers the scrolling keys, and on leaving
  // remembers where it was.
  const lastTop = useRef(0);
  useLayoutEffect(() => {
    const root = rootRef.current;
    if (!root) return;
    const el = scrollParent(root);
    setScroller(el);
    if (!el) return;
    const list = outer ? null : pageListNumber(root);
    const place = list === null ? null : savedPlace(entry, list);
    if (place) {
      const i = place.row ? indexOf.get(place.row.key) : undefined;
      const start = i === undefined ? undefined : virtualizer.measurementsCache[i]?.start;
      // The list's rows start from where it sits in its element (not yet known to the library).
      el.scrollTop =
        start === undefined || !place.row
          ? place.top
          : offsetIn(root, el) + start - virtualizer.options.scrollMargin - place.row.offset;
    }
    // The library writes the offset it holds into the element when it attaches (the next
    // drawing): the element's own, not the one it read before the list knew its element.
    virtualizer.scrollOffset = el.scrollTop;
    lastTop.current = el.scrollTop;
    const update = () => {
      lastTop.current = el.scrollTop;
      moveMargin(Math.round(offsetIn(root, el)));
    };
    update();
    el.addEventListener("scroll", update, { passive: true });
    const observer = new ResizeObserver(update);
    observer.observe(el);
    for (const child of Array.from(el.children)) observer.observe(child);
    const stopKeys = outer ? undefined : listenScrollKeys(el);
    return () => {
      el.removeEventListener("scroll", update);
      observer.disconnect();
      stopKeys?.();
      const a = anchor.current;
      if (list !== null)
        savePlace(
          entry,
          list,
          { top: lastTop.current, row: a ? { key: a.key, offset: a.start - lastTop.current } : undefined },
          virtualizer.takeSnapshot(),
        );
    };
    // Once: the list's element, its scrolling element and its history entry stay.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useLayoutEffect(() => {
    const root = rootRef.current;
    if (!root || !scroller) return;
    moveMargin(Math.round(offsetIn(root, scroller)));
  }, [scroller, margin, rows, moveMargin]);

  // A change of the rows (not a scroll) draws at once the rows it leaves drawn and those in view;
  // the rows it brings into the margin below the view (one coming in at the bottom as a row above
  // leaves) are drawn after the next frame, so that the frame showing the change draws nothing
  // out of sight. The outer list only: a nested list is drawn with its row.
  const [, drawHeld] = useState(0);
  const drawnKeys = useRef<ReadonlySet<string> | null>(null);
  const drawnFor = useRef(rows);
  const inRange = virtualizer.getVirtualItems();
  let items = inRange;
  const before = drawnKeys.current;
  if (!outer && before && drawnFor.current !== rows) {
    const viewEnd = (virtualizer.scrollOffset ?? 0) + (virtualizer.scrollRect?.height ?? 0);
    const shown = inRange.filter(
      (item) => before.has(String(item.key)) || item.start < viewEnd || kept.includes(item.index),
    );
    if (shown.length < inRange.length) items = shown;
  }
  const holding = items !== inRange;
  useLayoutEffect(() => {
    drawnKeys.current = new Set(items.map((item) => String(item.key)));
    drawnFor.current = rows;
    if (!holding) return;
    // The next frame is the one that shows the change: the rows held are drawn once it is out.
    let frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(() => drawHeld((n) => n + 1));
    });
    return () => cancelAnimationFrame(frame);
  });
  // Rows kept from an earlier drawing (see sameRowProps) get their current index and place
  // before anything measures them.
  useLayoutEffect(() => {
    for (const item of items) {
      const el = virtualizer.elementsCache.get(item.key);
      if (!el) continue;
      setAttr(el, "data-index", String(item.index));
      const at = inSet(el) ? placeOf(item.index) : null;
      if (at) {
        setAttr(el, "aria-posinset", String(at.place));
        setAttr(el, "aria-setsize", String(at.size));
      }
    }
  });

  // When rows come or go above the view (the list's top scrolled out of it), the first row on
  // screen stays where it was. The outer list only: a nested list changes the height of its
  // row, which the outer list answers as it answers any row measured anew. The row and its
  // place are also what Back returns to (see the scrolling element's effect).
  const anchor = useRef<{ key: string; start: number } | null>(null);
  const anchoredRows = useRef(rows);
  useLayoutEffect(() => {
    const el = scrollerRef.current;
    if (outer || !el) return;
    const a = anchor.current;
    if (anchoredRows.current !== rows && a) {
      const i = indexOf.get(a.key);
      const now = i === undefined ? undefined : virtualizer.measurementsCache[i]?.start;
      if (now !== undefined && Math.abs(now - a.start) >= 1) el.scrollTop += now - a.start;
    }
    anchoredRows.current = rows;
    // The library's own reading of the offset: no layout forced on every drawing.
    const top = virtualizer.scrollOffset ?? el.scrollTop;
    const first = top > margin ? items.find((item) => item.end > top) : undefined;
    anchor.current = first ? { key: String(first.key), start: first.start } : null;
  });
  const last = inRange.length > 0 ? inRange[inRange.length - 1].index : -1;
  const atEnd = rows.length === 0 || last >= rows.length - 1;
  const endRef = useRef(onEndReached);
  endRef.current = onEndReached;
  useLayoutEffect(() => {
    if (atEnd) endRef.current?.();
  }, [atEnd, rows.length]);

  // The key of the row (of this list, not of a list nested in it) holding the focus.
  const rowOf = (target: EventTarget | null): string | null => {
    const root = rootRef.current;
    for (let el = target instanceof Element ? target : null; el && el !== root; el = el.parentElement) {
      if (el.hasAttribute("data-index") && el.parentElement?.closest("[data-virtual-list]") === root) {
        const row = rows[Number(el.getAttribute("data-index"))];
        return row === undefined ? null : rowKey(row);
      }
    }
    return null;
  };
  const onFocus = (e: FocusEvent) => {
    const key = rowOf(e.target);
    if (key !== null) setFocusedKey(key);
  };
  const onBlur = (e: FocusEvent) => {
    if (!rootRef.current?.contains(e.relatedTarget as Node | null)) setFocusedKey(null);
  };

  // Something inside a row holds it drawn (holdRow).
  const onHold = useRef<(e: Event) => void>(null);
  onHold.current = (e: Event) => {
    const key = rowOf(e.target);
    if (key === null || !(e instanceof CustomEvent) || !Array.isArray(e.detail)) return;
    const token = {};
    setHeld((h) => new Map(h).set(token, key));
    (e.detail as (() => void)[]).push(() =>
      setHeld((h) => {
        if (!h.has(token)) return h;
        const next = new Map(h);
        next.delete(token);
        return next;
      }),
    );
  };
  useLayoutEffect(() => {
    const root = rootRef.current;
    if (!root) return;
    const listener = (e: Event) => onHold.current?.(e);
    root.addEventListener(HOLD_ROW, listener);
    return () => root.removeEventListener(HOLD_ROW, listener);
  }, []);

  // A scroll that draws the same rows at the same places gives the same elements, so that React
  // leaves the rows alone (the library draws the list again on every scroll event, and again
  // whenever a drawn row is measured). Rows in the flow place themselves: what places them is
  // the space above the first and between rows that do not follow each other (a kept row), not
  // where the library reckons each one starts, which moves with every measurement above it.
  const gaps: number[] = [];
  let placement = "";
  for (let k = 0, previousEnd = margin; k < items.length; k++) {
    gaps.push(items[k].start - previousEnd);
    placement += `${items[k].key}${gaps[k] > 0 ? `+${gaps[k]}` : ""},`;
    previousEnd = items[k].end;
  }
  const measure = virtualizer.measureElement;
  const content = useMemo(() => {
    const drawn = items.map((item, k) => {
      const row = rows[item.index];
      const gap = gaps[k];
      const node = renderRow(row, {
        ref: measure,
        "data-index": item.index,
        style: gap > 0 ? { marginTop: gap } : {},
        className: ROW_CLASS,
      });
      return { key: String(item.key), frames: rowFrames?.(row) ?? [], node };
    });
    return nest(drawn, 0);
    // `items` and `gaps` are new on every scroll; `placement` says what of them is drawn where.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [placement, rows, renderRow, rowFrames, measure]);

  // The list is as tall as all its rows. A nested list leaves what lies below its last drawn row
  // as space after that row rather than as a height of its own: a row just drawn is measured a
  // frame later (an estimate until then), and a set height would meanwhile let its last rows
  // lie over the next rows of the outer list, so that a click on one of those would land on a
  // row of the nested list. The outer list keeps its set height, which the library reckons its
  // scrolling with.
  const total = virtualizer.getTotalSize();
  const lastDrawn = items[items.length - 1];
  const size =
    outer && lastDrawn ? { paddingBottom: Math.max(0, total + margin - lastDrawn.end) } : { height: total };

  return (
    <Root
      ref={rootRef as never}
      data-virtual-list=""
      aria-label={ariaLabel}
      onFocus={onFocus}
      onBlur={onBlur}
      className={cn("flow-root [overflow-anchor:none]", className)}
      style={size}
    >
      <OuterScroller.Provider value={scrollerRef}>{content}</OuterScroller.Provider>
    </Root>
  );
}

interface Drawn {
  key: string;
  frames: readonly ListFrame[];
  node: ReactNode;
}

// The drawn rows inside their frames: consecutive rows of the same frame share one.
function nest(rows: readonly Drawn[], depth: number): ReactNode[] {
  const out: ReactNode[] = [];
  let i = 0;
  while (i < rows.length) {
    const frame = rows[i].frames[depth];
    if (!frame) {
      out.push(<Fragment key={`r:${rows[i].key}`}>{rows[i].node}</Fragment>);
      i++;
      continue;
    }
    let j = i + 1;
    while (j < rows.length && rows[j].frames[depth]?.key === frame.key) j++;
    out.push(<Fragment key={`f:${frame.key}`}>{frame.render(nest(rows.slice(i, j), depth + 1))}</Fragment>);
    i = j;
  }
  return out;
}
