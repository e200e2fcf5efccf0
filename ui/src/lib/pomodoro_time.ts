// The remaining time of a pomodoro phase as "MM:SS", never below zero. Part of a second counts
// as a whole one, so a phase shows its full length at its start and 00:00 only when it is over.
export function remainingTimeText(endTime: number | null, now: number): string {
  const ms = endTime == null ? 0 : Math.max(0, endTime - now);
  const seconds = Math.ceil(ms / 1000);
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${pad(Math.floor(seconds / 60))}:${pad(seconds % 60)}`;
}
