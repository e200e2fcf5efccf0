// React's scheduler runs its work in tasks of its own, posted through a MessageChannel wherever
// the page has no `setImmediate`. WebKitGTK carries every message of a MessageChannel through
// its network process, which then wakes with each render the scheduler runs: at rest at every
// minute of the day clock, and for each piece of a streamed report. A message the window posts
// to itself stays in the web process: the scheduler takes this `setImmediate`, made of such
// messages, as it loads. main.tsx imports this module first, before React.
const TAG = "kelmora:scheduler-task";
const waiting: (() => void)[] = [];

type WithImmediate = typeof globalThis & { setImmediate?: (callback: () => void) => void };
const scope = globalThis as WithImmediate;

if (typeof window !== "undefined" && typeof scope.setImmediate !== "function") {
  window.addEventListener("message", (e) => {
    if (e.source !== window || e.data !== TAG) return;
    e.stopImmediatePropagation();
    // Taken off the queue first: a callback that throws leaves the next ones to run.
    waiting.shift()?.();
  });
  scope.setImmediate = (callback) => {
    waiting.push(callback);
    window.postMessage(TAG, "*");
  };
}
