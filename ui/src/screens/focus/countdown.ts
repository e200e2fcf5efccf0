// The countdown to a phase's end time, apart from its drawing: the remaining time is always the
// end time minus now, recomputed once a second, and the time-up handler runs once, on the first
// tick that finds nothing left (so a phase that ended while the page was away ends one second
// after the countdown appears).
export const TICK_MS = 1000;

export const remainingMs = (endTime: number, now: number) => Math.max(0, endTime - now);

export function startCountdown(
  endTime: number,
  onTick: (remaining: number) => void,
  onTimeUp: () => void,
  now: () => number = Date.now,
): () => void {
  let fired = false;
  const timer = setInterval(() => {
    const remaining = remainingMs(endTime, now());
    onTick(remaining);
    if (remaining <= 0 && !fired) {
      fired = true;
      clearInterval(timer);
      onTimeUp();
    }
  }, TICK_MS);
  return () => clearInterval(timer);
}
