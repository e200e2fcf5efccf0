// The focus session: the countdown of the running phase, which alone moves the pomodoro from
// work to break and to the break's end, and the actions worked on in this session.
import { useEffect, useState } from "react";
import { Navigate, useNavigate } from "react-router";
import { ArrowLeft, Coffee, Folder, Play, Plus, SkipForward, Square, Target, Trash2, X } from "lucide-react";
import { SubtaskChecklist } from "@/components/action_row";
import { subtaskCounter } from "@/components/focus";
import { WorkViewFrame } from "@/components/list_page";
import { Button, IconButton } from "@/components/ui";
import { cn } from "@/lib/cn";
import { useActionStore, useProjectStore, useUiStore } from "@/stores";
import { PomodoroCountdown } from "./pomodoro_countdown";
import { SessionActionPicker } from "./session_action_picker";
import { endSession, onPhaseEnd, removeFromSession, sessionEntries, type SessionEntry } from "./session";

// A stable handler, so that the countdown's timer is replaced only when the end time changes.
const timeUp = () => void onPhaseEnd();

export default function FocusPage() {
  const state = useUiStore((s) => s.pomodoroState);
  const preset = useUiStore((s) => s.pomodoroPreset);
  const endTime = useUiStore((s) => s.pomodoroEndTime);
  const sessionIds = useUiStore((s) => s.sessionActionIds);
  const startNextRound = useUiStore((s) => s.startNextRound);
  const clearSessionActions = useUiStore((s) => s.clearSessionActions);
  const openDetailPanel = useUiStore((s) => s.openDetailPanel);
  const actions = useActionStore((s) => s.actions);
  const subtasks = useActionStore((s) => s.subtasks);
  const fetchSubtasks = useActionStore((s) => s.fetchSubtasks);
  const navigate = useNavigate();
  const [picker, setPicker] = useState(false);

  useEffect(() => {
    for (const id of sessionIds)
      if (!(id in subtasks)) fetchSubtasks(id).catch((e) => console.error("Failed to load subtasks:", e));
  }, [sessionIds, subtasks, fetchSubtasks]);

  if (state === "idle") return <Navigate to="/today" replace />;

  const breaking = state === "breaking";
  const breakOver = breaking && endTime === null;
  const entries = sessionEntries(sessionIds, actions, subtasks);
  const end = () => {
    endSession();
    navigate("/today");
  };

  return (
    <WorkViewFrame
      className={cn(
        "flex flex-col bg-gradient-to-b",
        breaking ? "from-green-50 to-white" : "from-amber-50 to-white",
      )}
    >
      <header className="flex items-center justify-between px-6 py-4">
        <Button variant="ghost" onClick={() => navigate("/today")}>
          <ArrowLeft className="size-4" aria-hidden />
          返回今天
        </Button>
        <h1 className="flex items-center gap-2 text-base font-semibold text-stone-700">
          <Target className="size-5 text-amber-500" aria-hidden />
          专注模式
          <span className="rounded-full bg-white px-2 py-0.5 text-xs font-medium text-stone-500 shadow-sm">
            {preset}
          </span>
        </h1>
      </header>

      <div className="flex flex-col items-center px-6 pt-6 pb-8">
        <p
          className={cn(
            "flex items-center gap-2 text-sm font-medium",
            breaking ? "text-green-700" : "text-amber-700",
          )}
        >
          {breaking ? (
            <>
              <Coffee className="size-4" aria-hidden />
              休息中
            </>
          ) : (
            "专注中"
          )}
        </p>
        {endTime !== null && (
          <div className="mt-3 flex flex-col items-center gap-4">
            <PomodoroCountdown endTime={endTime} onTimeUp={timeUp} />
            {breaking && (
              <Button onClick={startNextRound}>
                <SkipForward className="size-4" aria-hidden />
                跳过休息
              </Button>
            )}
          </div>
        )}
        {breakOver && (
          <div className="mt-3 flex flex-col items-center gap-4">
            <p className="text-5xl font-semibold text-green-700">休息结束</p>
            <div className="flex gap-3">
              <Button variant="primary" size="lg" onClick={startNextRound}>
                <Play className="size-4" aria-hidden />
                开始下一轮
              </Button>
              <Button size="lg" onClick={end}>
                结束专注
              </Button>
            </div>
          </div>
        )}
      </div>

      <section className="mx-auto w-full max-w-lg flex-1 px-6" aria-labelledby="session-heading">
        <div className="mb-2 flex items-center justify-between">
          <h2 id="session-heading" className="text-sm font-semibold text-stone-700">
            {`进行中的 Action (${entries.length})`}
          </h2>
          <div className="flex gap-1">
            {entries.length > 0 && (
              <Button variant="ghost" size="sm" onClick={clearSessionActions}>
                <Trash2 className="size-3.5" aria-hidden />
                清空
              </Button>
            )}
            <Button variant="ghost" size="sm" onClick={() => setPicker(true)}>
              <Plus className="size-3.5" aria-hidden />
              添加
            </Button>
          </div>
        </div>
        {entries.length === 0 ? (
          <p className="rounded-xl border-2 border-dashed border-stone-200 py-6 text-center text-sm text-stone-400">
            点击“添加”选择要处理的 Action
          </p>
        ) : (
          <ul className="space-y-2">
            {entries.map((e) => (
              <SessionCard key={e.action.id} entry={e} onOpen={openDetailPanel} />
            ))}
          </ul>
        )}
      </section>

      {!breakOver && (
        <footer className="flex justify-center px-6 py-6">
          <Button className="border-red-300 text-red-600 hover:bg-red-50" onClick={end}>
            <Square className="size-4" aria-hidden />
            结束专注
          </Button>
        </footer>
      )}
      {picker && <SessionActionPicker onClose={() => setPicker(false)} />}
    </WorkViewFrame>
  );
}

function SessionCard({ entry, onOpen }: { entry: SessionEntry; onOpen: (id: number) => void }) {
  const { action, subtasks } = entry;
  const project = useProjectStore((s) => s.projects.find((p) => p.id === action.project_id));
  const counter = subtaskCounter(subtasks);
  return (
    <li aria-label={action.title} className="rounded-xl border border-stone-200 bg-white px-4 py-3 shadow-sm">
      <div className="flex items-start gap-2">
        <div className="min-w-0 flex-1">
          <button
            type="button"
            onClick={() => onOpen(action.id)}
            className="block max-w-full truncate text-left text-sm font-medium text-stone-800 hover:text-amber-700"
          >
            {action.title}
          </button>
          {project && (
            <p className="mt-0.5 flex items-center gap-1 text-xs text-stone-400">
              <Folder className="size-3" aria-hidden />
              {project.name}
            </p>
          )}
        </div>
        {counter && <span className="mt-0.5 text-xs text-stone-400 tabular-nums">{counter}</span>}
        <IconButton
          label="移除"
          icon={<X className="size-4" aria-hidden />}
          // A failed change back to "ready" keeps the entry and shows nothing.
          onClick={() =>
            removeFromSession(action).catch((e) => console.error("Failed to remove a session action:", e))
          }
        />
      </div>
      <SubtaskChecklist subtasks={subtasks} onOpen={onOpen} className="pl-0" />
    </li>
  );
}
