// Resolves once the page has painted the frame after this call: an animation frame, then a task
// after it (the paint happens between the two). A page that draws nothing (a hidden window
// gets no animation frames) goes on after `fallbackMs`. Without animation frames at all (no
// document), it resolves at once.
export function afterNextPaint(fallbackMs = 100): Promise<void> {
  const raf = globalThis.requestAnimationFrame;
  if (typeof raf !== "function") return Promise.resolve();
  return new Promise((resolve) => {
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      clearTimeout(fallback);
      resolve();
    };
    const fallback = setTimeout(finish, fallbackMs);
    raf(() => setTimeout(finish, 0));
  });
}
