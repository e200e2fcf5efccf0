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
// Two kinds of rows stay drawn when they scroll away: the row holding the keyboard focus (so
// the focus survives the scroll there and back) and the rows named by `keep` (the dragged one).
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
import { defaultRangeExtractor, useVirtualizer, type Range } from "@tanstack/react-virtual";
import { cn } from "@/lib/cn";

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

const scrollParent = (el: HTMLElement): HTMLElement | null => {
  for (let p = el.parentElement; p; p = p.parentElement) {
    const { overflowY } = getComputedStyle(p);
    if (overflowY === "auto" || overflowY === "scroll") return p;
  }
  return document.scrollingElement instanceof HTMLElement ? document.scrollingElement : null;
};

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
}: VirtualListProps<R>) {
  const rootRef = useRef<HTMLElement | null>(null);
  const outer = useContext(OuterScroller);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const scrollerRef = useRef<HTMLElement | null>(null);
  scrollerRef.current = scroller;
  const [margin, setMargin] = useState(0);
  const [focusedKey, setFocusedKey] = useState<string | null>(null);

  const indexOf = useMemo(() => new Map(rows.map((r, i) => [rowKey(r), i])), [rows, rowKey]);
  const kept = useMemo(() => {
    const out: number[] = [];
    for (const key of [focusedKey, ...(keep ?? [])]) {
      const i = key === null ? undefined : indexOf.get(key);
      if (i !== undefined) out.push(i);
    }
    return out;
  }, [focusedKey, keep, indexOf]);

  const getItemKey = useCallback((i: number) => rowKey(rows[i]), [rows, rowKey]);
  const rangeExtractor = useCallback(
    (range: Range) => {
      const base = defaultRangeExtractor(range);
      if (kept.length === 0) return base;
      return [...new Set([...base, ...kept])].sort((a, b) => a - b);
    },
    [kept],
  );

  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller,
    estimateSize: (i) => (estimateSize ? estimateSize(rows[i]) : 40),
    getItemKey,
    overscan,
    scrollMargin: margin,
    rangeExtractor,
    initialRect: { width: 0, height: typeof window === "undefined" ? 800 : window.innerHeight },
    initialOffset: () => (outer ?? scrollerRef).current?.scrollTop ?? 0,
    ...(outer ? { scrollToFn: noScroll } : {}),
  });

  // Find the scrolling element once mounted, and follow where the list sits in it: content
  // above it may change, and a nested list moves with the rows above its own row.
  useLayoutEffect(() => {
    const root = rootRef.current;
    if (!root) return;
    const el = scrollParent(root);
    setScroller(el);
    if (!el) return;
    const update = () => {
      const next = Math.round(offsetIn(root, el));
      setMargin((m) => (Math.abs(m - next) >= 1 ? next : m));
    };
    update();
    el.addEventListener("scroll", update, { passive: true });
    const observer = new ResizeObserver(update);
    observer.observe(el);
    for (const child of Array.from(el.children)) observer.observe(child);
    return () => {
      el.removeEventListener("scroll", update);
      observer.disconnect();
    };
  }, []);
  useLayoutEffect(() => {
    const root = rootRef.current;
    if (!root || !scroller) return;
    const next = Math.round(offsetIn(root, scroller));
    if (Math.abs(next - margin) >= 1) setMargin(next);
  }, [scroller, margin, rows]);

  const items = virtualizer.getVirtualItems();
  // Rows kept from an earlier drawing (see sameRowProps) get their current index before anything
  // measures them.
  useLayoutEffect(() => {
    for (const item of items) {
      const el = virtualizer.elementsCache.get(item.key);
      const index = String(item.index);
      if (el && el.getAttribute("data-index") !== index) el.setAttribute("data-index", index);
    }
  });
  const last = items.length > 0 ? items[items.length - 1].index : -1;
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

  return (
    <Root
      ref={rootRef as never}
      data-virtual-list=""
      aria-label={ariaLabel}
      onFocus={onFocus}
      onBlur={onBlur}
      className={cn("flow-root [overflow-anchor:none]", className)}
      style={{ height: virtualizer.getTotalSize() }}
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
