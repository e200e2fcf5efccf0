// The daily view: today's three most important actions, the pomodoro start, the waiting actions
// due today and everything actionable now, grouped by collection and project.
import { useCallback, useEffect, useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { ChevronDown, Clock, Sun, Timer } from "lucide-react";
import { ActionDetailPanel, DETAIL_COLUMN } from "@/components/detail_panel";
import { claimFirstVisit, PomodoroPresetDialog } from "@/components/focus";
import { Button } from "@/components/ui";
import type { Action } from "@/ipc";
import { webStorage } from "@/lib/local_settings";
import { PageActionList } from "@/components/list_page";
import { cn } from "@/lib/cn";
import { parseLocalDate } from "@/lib/dates";
import { countGroupedActions, keptGrouping } from "@/lib/group_actions";
import {
  selectReadyOrDoingActions,
  selectTodayFocusActions,
  selectWaitingDueToday,
  useActionStore,
  useCollectionStore,
  useDayStore,
  useProjectStore,
  useUiStore,
} from "@/stores";
import { ActionableGroupList } from "./actionable_group_list";
import { FocusSlotList } from "./focus_slot_list";

export default function TodayPage() {
  // The UTC date of the stores and the local one of the header, both following the clock while
  // the page stays open.
  const today = useDayStore((s) => s.utc);
  const localToday = useDayStore((s) => s.local);
  const carryOver = useActionStore((s) => s.carryOverFocusActions);
  const fetchCollections = useCollectionStore((s) => s.fetchCollections);
  const panelOpen = useUiStore((s) => s.detailPanelOpen);
  const pomodoroState = useUiStore((s) => s.pomodoroState);
  const preset = useUiStore((s) => s.pomodoroPreset);
  const startPomodoro = useUiStore((s) => s.startPomodoro);
  const navigate = useNavigate();
  const [newDay, setNewDay] = useState(false);
  const [presetDialog, setPresetDialog] = useState(false);

  useEffect(() => {
    void fetchCollections();
  }, [fetchCollections]);

  // The first drawing of a UTC day carries unfinished focus actions of earlier days over, and so
  // does the change of the day while the page stays open.
  useEffect(() => {
    if (!claimFirstVisit(webStorage(), today)) return;
    setNewDay(true);
    carryOver(today).catch((e) => console.error("Failed to carry over focus actions:", e));
  }, [today, carryOver]);

  const start = (p: string) => {
    startPomodoro(p);
    navigate("/focus");
  };
  const localDate = useMemo(
    () =>
      (parseLocalDate(localToday) ?? new Date()).toLocaleDateString("zh-CN", {
        weekday: "long",
        month: "long",
        day: "numeric",
      }),
    [localToday],
  );

  return (
    <div className="relative flex h-full">
      <section className="min-w-0 flex-1 overflow-y-auto">
        <div className="mx-auto w-full max-w-3xl px-8 py-6">
          <header className="mb-6 flex items-start justify-between gap-4">
            <div>
              <h1 className="flex items-center gap-2 text-2xl font-semibold tracking-tight text-stone-800">
                <Sun className="size-6 text-amber-500" aria-hidden />
                今天
              </h1>
              <p className="mt-1 text-sm text-stone-500">{localDate}</p>
            </div>
            {pomodoroState === "idle" && (
              <div className="flex overflow-hidden rounded-lg bg-amber-500 text-white shadow-sm">
                <Button
                  variant="split"
                  size="block"
                  onClick={() => start(preset)}
                  className="flex font-medium"
                >
                  <Timer className="size-4" aria-hidden />
                  {`开始番茄专注 ${preset}`}
                </Button>
                <Button
                  variant="split"
                  size="text"
                  aria-label="选择番茄时长"
                  onClick={() => setPresetDialog(true)}
                  className="border-l border-amber-400 px-2"
                >
                  <ChevronDown className="size-4" aria-hidden />
                </Button>
              </div>
            )}
          </header>

          <FocusSection today={today} newDay={newDay} />
          <WaitingSection today={today} />
          <ActionableSection />
        </div>
      </section>
      {panelOpen && (
        <div className={cn(DETAIL_COLUMN, "border-l border-stone-200")}>
          <ActionDetailPanel />
        </div>
      )}
      {presetDialog && (
        <PomodoroPresetDialog
          onSelect={(p) => {
            setPresetDialog(false);
            start(p);
          }}
          onCancel={() => setPresetDialog(false)}
        />
      )}
    </div>
  );
}

// The page's lists each follow their own part of the actions, so that a change of one (a row's
// circle) leaves the header and the other lists as they are.
function FocusSection({ today, newDay }: { today: string; newDay: boolean }) {
  const focusActions = useActionStore(selectTodayFocusActions(today));
  const openDetailPanel = useUiStore((s) => s.openDetailPanel);
  return (
    <section className="mb-8" aria-labelledby="today-focus">
      <h2 id="today-focus" className="mb-3 text-sm font-semibold text-stone-700">
        最重要的事
      </h2>
      {newDay && focusActions.length === 0 && (
        <p className="mb-3 rounded-lg bg-amber-50 px-3 py-2 text-sm text-amber-800">
          新的一天，选择今日最重要的 3 件事
        </p>
      )}
      <FocusSlotList focusActions={focusActions} onActionClick={openDetailPanel} />
    </section>
  );
}

function WaitingSection({ today }: { today: string }) {
  const waitingToday = useActionStore(selectWaitingDueToday(today));
  if (waitingToday.length === 0) return null;
  return (
    <section className="mb-8" aria-labelledby="today-waiting">
      <h2 id="today-waiting" className="mb-2 flex items-center gap-1.5 text-sm font-semibold text-stone-700">
        <Clock className="size-4 text-yellow-600" aria-hidden />
        {`等待中 - 今日到期 (${waitingToday.length})`}
      </h2>
      <PageActionList aria-label="等待中 - 今日到期" actions={waitingToday} />
    </section>
  );
}

function ActionableSection() {
  const actionable = useActionStore(selectReadyOrDoingActions);
  const reorderActions = useActionStore((s) => s.reorderActions);
  const projects = useProjectStore((s) => s.projects);
  const collections = useCollectionStore((s) => s.collections);
  const selectedId = useUiStore((s) => s.detailActionId);
  const openDetailPanel = useUiStore((s) => s.openDetailPanel);
  // The groups unchanged by a change keep their identity, and so do the rows drawn from them.
  const [groupActionable] = useState(() => keptGrouping<Action>());
  const actionableGroups = useMemo(
    () => groupActionable(actionable, projects, collections),
    [groupActionable, actionable, projects, collections],
  );
  // The heading counts the rows the groups list, not the actions of projects they leave out.
  const actionableCount = useMemo(() => countGroupedActions(actionableGroups), [actionableGroups]);
  const reorder = useCallback((a: number, b: number) => void reorderActions(a, b), [reorderActions]);
  return (
    <section aria-labelledby="today-actionable">
      <h2 id="today-actionable" className="mb-2 text-sm font-semibold text-stone-700">
        {`可行动 (${actionableCount})`}
      </h2>
      <ActionableGroupList
        groups={actionableGroups}
        selectedId={selectedId}
        onReorder={reorder}
        onActionClick={openDetailPanel}
      />
    </section>
  );
}
