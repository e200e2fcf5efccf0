// The sidebar's pomodoro button: the remaining time of the running phase, leading to /focus.
import { useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { Coffee, Target } from "lucide-react";
import { cn } from "@/lib/cn";
import { useUiStore } from "@/stores";
import { remainingTimeText } from "@/lib/pomodoro_time";

export function RunningPomodoroButton() {
  const state = useUiStore((s) => s.pomodoroState);
  const endTime = useUiStore((s) => s.pomodoroEndTime);
  const navigate = useNavigate();
  const [now, setNow] = useState(() => Date.now());

  // Ticks once a second only while a phase end time is set; restarts when it changes.
  useEffect(() => {
    if (endTime == null) return;
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [endTime]);

  if (state === "idle") return null;
  const breaking = state === "breaking";
  const Icon = breaking ? Coffee : Target;
  const time = remainingTimeText(endTime, now);
  return (
    <button
      type="button"
      onClick={() => navigate("/focus")}
      aria-label={`${breaking ? "休息中" : "专注中"} ${time}`}
      className={cn(
        "mx-3 mb-2 flex items-center gap-2 rounded-lg px-3 py-2 text-sm font-medium text-white shadow-sm transition-colors",
        breaking ? "bg-green-500 hover:bg-green-600" : "bg-amber-500 hover:bg-amber-600",
      )}
    >
      <Icon className="size-4" aria-hidden />
      <span className="font-mono tabular-nums">{time}</span>
    </button>
  );
}
