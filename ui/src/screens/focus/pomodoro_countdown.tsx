// The remaining time of the running phase, in large tabular digits.
import { useEffect, useState } from "react";
import { remainingTimeText } from "@/lib/pomodoro_time";
import { remainingMs, startCountdown } from "./countdown";

export function PomodoroCountdown({ endTime, onTimeUp }: { endTime: number; onTimeUp: () => void }) {
  const [remaining, setRemaining] = useState(() => remainingMs(endTime, Date.now()));

  // A new end time or handler replaces the timer and clears its fired mark.
  useEffect(() => {
    setRemaining(remainingMs(endTime, Date.now()));
    return startCountdown(endTime, setRemaining, onTimeUp);
  }, [endTime, onTimeUp]);

  return (
    <p className="font-mono text-7xl font-semibold tracking-tight text-stone-800 tabular-nums" role="timer">
      {remainingTimeText(endTime, endTime - remaining)}
    </p>
  );
}
