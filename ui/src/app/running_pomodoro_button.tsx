// The sidebar's pomodoro button: the remaining time of the running phase, leading to /focus.
import { useEffect, useState } from "react";
import { useNavigate } from "react-router";
import { Coffee, Target } from "lucide-react";
import { Button } from "@/components/ui";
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
    <Button
      variant={breaking ? "calm" : "primary"}
      size="block"
      onClick={() => navigate("/focus")}
      aria-label={`${breaking ? "休息中" : "专注中"} ${time}`}
      className="mx-3 mb-2 flex rounded-lg shadow-sm"
    >
      <Icon className="size-4" aria-hidden />
      <span className="font-mono tabular-nums">{time}</span>
    </Button>
  );
}
