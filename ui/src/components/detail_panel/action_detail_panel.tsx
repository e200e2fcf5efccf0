// The one place where a single action is read and edited in full. Pages place it beside their
// list while the panel is open; which action it shows comes from the UI store.
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import {
  ArrowLeft,
  Bell,
  CircleQuestionMark,
  History,
  ListTree,
  Maximize2,
  Minimize2,
  Paperclip,
  X,
} from "lucide-react";
import { SubtaskCountBadge } from "@/components/action_row/badges";
import { DetailStatusBar } from "@/components/status";
import { IconButton } from "@/components/ui/icon_button";
import { useToastClearance } from "@/hooks/use_toast_clearance";
import { cn } from "@/lib/cn";
import {
  findHeldAction,
  selectSubtasksOf,
  useActionStore,
  useAiConfigStore,
  useProjectStore,
  useUiStore,
} from "@/stores";
import { FieldRows } from "./field_rows";
import type { PanelDrafts } from "./ai_suggestion";
import { NotesBlock } from "./notes/notes_block";
import { ProgressLog } from "./progress/progress_log";
import { AggregatedReferenceList, ReferenceList } from "./references/reference_lists";
import { ReminderEditor } from "./reminders/reminder_editor";
import { usePanelFocus } from "./panel_focus";
import { SubtaskSection } from "./subtask_section";
import { TitleSection } from "./title_section";
import { Button } from "@/components/ui/button";

// The status bar's place: the toasts stay above it, so that they never cover its buttons.
function StatusBarSlot({ fullscreen, children }: { fullscreen: boolean; children: ReactNode }) {
  const slot = useRef<HTMLDivElement>(null);
  useToastClearance(slot, fullscreen);
  return (
    <div ref={slot} className="shrink-0">
      {children}
    </div>
  );
}

// The panel for an id that names no action (it was deleted meanwhile, or never held).
function MissingAction({ onClose, className }: { onClose: () => void; className?: string }) {
  return (
    <aside aria-label="任务详情" className={cn("flex h-full min-h-0 flex-col bg-white", className)}>
      <header className="flex items-center border-b border-stone-100 px-3 py-2">
        <span className="flex-1" />
        <IconButton label="关闭" icon={<X className="size-4" aria-hidden />} onClick={onClose} />
      </header>
      <div className="flex flex-1 flex-col items-center justify-center p-6 text-center">
        <CircleQuestionMark className="mb-3 size-8 text-stone-300" aria-hidden />
        <p className="font-medium text-stone-700">找不到这个任务</p>
        <p className="mt-1 text-sm text-stone-400">它可能已被删除。</p>
      </div>
    </aside>
  );
}

// The column that holds the panel beside a list. In a small window it lies over the list's right
// side instead (its parent is positioned), so that the rows keep their width and their titles
// stay readable.
export const DETAIL_COLUMN =
  "shrink-0 lg:w-96 max-lg:absolute max-lg:inset-y-0 max-lg:right-0 max-lg:z-20 max-lg:w-80 max-lg:shadow-xl";

export function ActionDetailPanel({ className }: { className?: string }) {
  const open = useUiStore((s) => s.detailPanelOpen);
  const actionId = useUiStore((s) => s.detailActionId);
  const stack = useUiStore((s) => s.detailNavigationStack);
  const fullscreen = useUiStore((s) => s.detailFullscreen);
  const closeDetailPanel = useUiStore((s) => s.closeDetailPanel);
  const navigateBack = useUiStore((s) => s.navigateBack);
  const navigateToSubtask = useUiStore((s) => s.navigateToSubtask);
  const toggleFullscreen = useUiStore((s) => s.toggleDetailFullscreen);
  const action = useActionStore((s) => findHeldAction(s, actionId));
  const backTitle = useActionStore((s) =>
    stack.length > 0 ? s.actions.find((a) => a.id === stack[stack.length - 1])?.title : undefined,
  );
  const subtasks = useActionStore(selectSubtasksOf(actionId ?? -1));
  const hasSubtasks = subtasks.length > 0;
  const projectName = useProjectStore(
    (s) => s.projects.find((p) => action && p.id === action.project_id)?.name ?? null,
  );
  const loadConfig = useAiConfigStore((s) => s.loadConfig);
  const [showAllFields, setShowAllFields] = useState(false);
  // The working title and notes as their sections hold them, so that each AI request carries the
  // other section's working value.
  const drafts = useRef<PanelDrafts>({ title: "", notes: "" });

  // The AI settings are loaded once, the first time the panel shows an action, and before the
  // first AI request if that has not happened yet.
  const aiLoad = useRef<Promise<void> | null>(null);
  const ensureAiConfig = useCallback(() => {
    aiLoad.current ??= loadConfig().catch(() => {});
    return aiLoad.current;
  }, [loadConfig]);
  const shown = open && !!action;
  useEffect(() => {
    if (shown) void ensureAiConfig();
  }, [shown, ensureAiConfig]);
  const title = useRef<HTMLButtonElement>(null);
  usePanelFocus(shown, actionId, title);
  // The sections are made afresh for another action (below): a focus that was inside them (a
  // subtask row stepped into from the keyboard) goes to the new title, not to the page's body.
  const focusInSections = useRef(false);
  const shownActionId = action?.id;
  useEffect(() => {
    const active = document.activeElement;
    if (focusInSections.current && (!active || active === document.body || !active.isConnected))
      title.current?.focus();
    focusInSections.current = false;
  }, [shownActionId]);

  // An action deleted while shown closes the panel, so that its place shows what it shows
  // without one; an id that names no action once the list was read gets the not-found state.
  const listRead = useActionStore((s) => s.loaded);
  const shownId = useRef<number | null>(null);
  useEffect(() => {
    if (action) shownId.current = action.id;
    else if (open && actionId !== null && actionId === shownId.current) closeDetailPanel();
  }, [action, open, actionId, closeDetailPanel]);
  const gone = listRead && actionId !== null && actionId !== shownId.current;

  // Escape leaves fullscreen, else closes the panel. Menus, dialogs and popovers above the page,
  // and the inline editors inside it, take their own Escape (they mark the event handled) and
  // are left alone here.
  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || e.defaultPrevented) return;
      if (useUiStore.getState().detailFullscreen) toggleFullscreen();
      else closeDetailPanel();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [open, toggleFullscreen, closeDetailPanel]);

  if (!open) return null;
  if (!action) return gone ? <MissingAction onClose={closeDetailPanel} className={className} /> : null;
  const topLevel = action.parent_id == null;

  const panel = (
    <aside
      aria-label="任务详情"
      className={cn(
        "flex h-full min-h-0 flex-col bg-white",
        fullscreen && "w-full max-w-[800px] overflow-hidden rounded-2xl shadow-2xl",
        className,
      )}
    >
      <header className="flex items-center gap-2 border-b border-stone-100 px-3 py-2">
        {stack.length > 0 && (
          <Button variant="plain" size="compact" className="min-w-0" onClick={navigateBack}>
            <ArrowLeft className="size-4 shrink-0" aria-hidden />
            <span className="truncate">返回: {backTitle ?? "父任务"}</span>
          </Button>
        )}
        <span className="flex-1" />
        <IconButton
          label={fullscreen ? "退出全屏" : "全屏"}
          icon={
            fullscreen ? (
              <Minimize2 className="size-4" aria-hidden />
            ) : (
              <Maximize2 className="size-4" aria-hidden />
            )
          }
          onClick={toggleFullscreen}
        />
        <IconButton
          label="关闭"
          aria-keyshortcuts="Escape"
          icon={<X className="size-4" aria-hidden />}
          onClick={closeDetailPanel}
        />
      </header>
      {/* Every input of the sections belongs to the action it was typed for: showing another
          action starts them afresh, so nothing typed for one is shown or saved for another, and
          a write still under way for the one before ends without touching them. */}
      <div
        key={action.id}
        className="min-h-0 flex-1 overflow-y-auto"
        onFocus={() => (focusInSections.current = true)}
        onBlur={(e) => {
          if (e.relatedTarget && !e.currentTarget.contains(e.relatedTarget)) focusInSections.current = false;
        }}
      >
        <div className="mx-auto max-w-[672px] space-y-4 p-4">
          <TitleSection action={action} ensureAiConfig={ensureAiConfig} drafts={drafts} headingRef={title} />
          <Card>
            <NotesBlock action={action} ensureAiConfig={ensureAiConfig} drafts={drafts} />
            <FieldRows action={action} showAll={showAllFields} onShowAll={() => setShowAllFields(true)} />
          </Card>
          {topLevel && (
            <Card
              icon={<ListTree className="size-4" aria-hidden />}
              title="子任务"
              badge={hasSubtasks ? <SubtaskCountBadge parentId={action.id} compact /> : undefined}
            >
              <SubtaskSection parentId={action.id} onSubtaskClick={navigateToSubtask} />
            </Card>
          )}
          <Card icon={<Bell className="size-4" aria-hidden />} title="提醒">
            <ReminderEditor actionId={action.id} actionTitle={action.title} />
          </Card>
          <Card icon={<Paperclip className="size-4" aria-hidden />} title="参考资料">
            {topLevel ? (
              <AggregatedReferenceList
                action={action}
                subtasks={subtasks}
                onSubtaskClick={navigateToSubtask}
              />
            ) : (
              <ReferenceList actionId={action.id} />
            )}
          </Card>
          <Card icon={<History className="size-4" aria-hidden />} title="进度记录">
            <ProgressLog
              actionId={action.id}
              actionTitle={action.title}
              actionNotes={action.notes}
              projectName={projectName}
              isParentAction={topLevel && hasSubtasks}
            />
          </Card>
        </div>
      </div>
      <StatusBarSlot fullscreen={fullscreen}>
        <DetailStatusBar action={action} onClose={closeDetailPanel} />
      </StatusBarSlot>
    </aside>
  );

  if (!fullscreen) return panel;
  return (
    <div
      className="fixed inset-0 z-30 flex justify-center bg-black/40 p-6"
      onClick={(e) => {
        if (e.target === e.currentTarget) toggleFullscreen();
      }}
    >
      {panel}
    </div>
  );
}

function Card({
  icon,
  title,
  badge,
  children,
}: {
  icon?: ReactNode;
  title?: string;
  badge?: ReactNode;
  children: ReactNode;
}) {
  return (
    <section aria-label={title} className="rounded-xl border border-stone-200 p-3">
      {title && <SectionHeader icon={icon} title={title} badge={badge} />}
      {children}
    </section>
  );
}

export function SectionHeader({
  icon,
  title,
  badge,
}: {
  icon?: ReactNode;
  title: string;
  badge?: ReactNode;
}) {
  return (
    <h3 className="mb-2 flex items-center gap-2 text-sm font-medium text-stone-700">
      <span className="text-stone-400">{icon}</span>
      {title}
      {badge}
    </h3>
  );
}
