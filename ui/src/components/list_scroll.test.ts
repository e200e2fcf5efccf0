// End keeps a list at its end until the rows drawn there are measured, however slowly the
// frames come: a list whose last rows take their height late must still end at its end.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { listenScrollKeys } from "./list_scroll";

class FakeElement {
  closest() {
    return null;
  }
}

interface Frames {
  run(ms: number): void;
  idle(ms: number): void;
}

function fakeWindow(): Frames {
  let clock = 0;
  let queue: FrameRequestCallback[] = [];
  const listeners = new Map<string, ((e: unknown) => void)[]>();
  vi.stubGlobal("Element", FakeElement);
  vi.stubGlobal("performance", { now: () => clock });
  vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => {
    queue.push(cb);
    return queue.length;
  });
  vi.stubGlobal("cancelAnimationFrame", () => {
    queue = [];
  });
  vi.stubGlobal("document", {
    body: {},
    documentElement: {},
    addEventListener: (type: string, fn: (e: unknown) => void) =>
      listeners.set(type, [...(listeners.get(type) ?? []), fn]),
    removeEventListener: (type: string, fn: (e: unknown) => void) =>
      listeners.set(
        type,
        (listeners.get(type) ?? []).filter((f) => f !== fn),
      ),
    dispatch: (type: string, e: unknown) => (listeners.get(type) ?? []).forEach((f) => f(e)),
  });
  return {
    // Frames `ms` apart until the queue is empty or 200 frames went by.
    run(ms) {
      for (let i = 0; i < 200 && queue.length > 0; i++) {
        clock += ms;
        const now = queue;
        queue = [];
        now.forEach((cb) => cb(clock));
      }
    },
    // Time going by with no frame asked for.
    idle(ms) {
      clock += ms;
    },
  };
}

// A list of `rows` rows 40 px high on an 800 px view, whose last rows grow to 90 px once the
// end has been shown for `lateMs` (their measuring held up by other work, frames going on).
function fakeList(rows: number, lateMs: number) {
  let top = 0;
  let endShownAt = -1;
  const height = () => rows * 40 + (endShownAt >= 0 && performance.now() - endShownAt >= lateMs ? 5 * 50 : 0);
  const el = {
    clientHeight: 800,
    get scrollHeight() {
      return height();
    },
    get scrollTop() {
      return top;
    },
    set scrollTop(v: number) {
      top = Math.max(0, Math.min(v, height() - 800));
    },
    scrollTo({ top: v }: { top: number }) {
      this.scrollTop = v;
    },
    contains: () => true,
    addEventListener() {},
    removeEventListener() {},
    tick() {
      if (endShownAt < 0 && top >= rows * 40 - 800 - 1) endShownAt = performance.now();
    },
  };
  return el;
}

describe("End", () => {
  beforeEach(() => vi.unstubAllGlobals());
  afterEach(() => vi.unstubAllGlobals());

  test.each([
    // frames' length, time until the last rows are measured (ms)
    [16, 0],
    [16, 100],
    [16, 400],
    [100, 400],
    [250, 1500],
  ])("frames of %i ms, rows measured after %i ms: the list ends at its end", (ms, late) => {
    const frames = fakeWindow();
    const list = fakeList(1000, late);
    const stop = listenScrollKeys(list as unknown as HTMLElement);
    const target = new FakeElement();
    (document as unknown as { dispatch(t: string, e: unknown): void }).dispatch("keydown", {
      key: "End",
      target,
      defaultPrevented: false,
      altKey: false,
      metaKey: false,
      ctrlKey: false,
      shiftKey: false,
      preventDefault() {},
    });
    const raf = requestAnimationFrame;
    vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) =>
      raf(() => {
        list.tick();
        cb(performance.now());
      }),
    );
    frames.run(ms);
    frames.idle(5_000);
    expect(list.scrollHeight - list.clientHeight - list.scrollTop).toBeLessThan(2);
    stop();
  });
});
