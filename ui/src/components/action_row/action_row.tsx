// One action (or subtask) as a line of a list: status mark, texts and badges, the focus flame,
// the due date and the menu. A click on the row opens it in the detail panel unless the host
// says otherwise. Each control's name says which action it acts on ("标记为完成：<title>"), so
// that it makes sense heard out of its row; the done control is a check box, checked once the
// action is done.
import type { ReactNode } from "react";
import { DatePicker } from "@/components/date_picker";
import { rowIcons } from "@/components/row_icons";
import { IconButton } from "@/components/ui/icon_button";
import { GlyphIcon } from "@/components/ui/glyph_icon";
import type { Action } from "@/ipc";
import { completionText } from "@/lib/action_labels";
import { cn } from "@/lib/cn";
import { stripMarkdown } from "@/lib/strip_markdown";
import { ROW_STATUS_TEXTS, changeStatusTelling } from "@/hooks/use_status_commands";
import { useActionStore, useProjectStore, useUiStore } from "@/stores";
import { ActionStatusMenu } from "./action_status_menu";
import { LatestProgressBadge, SubtaskCountBadge } from "./badges";
import { FocusButton } from "./focus_button";

export interface ActionRowProps {
  action: Action;
  showMenu?: boolean;
  showProject?: boolean;
  showCompletedTime?: boolean;
  isCollapsed?: boolean;
  onToggleCollapse?: () => void;
  onClick?: () => void;
}

const stop = (e: { stopPropagation(): void }) => e.stopPropagation();

export function ActionRow({
  action,
  showMenu = true,
  showProject = false,
  showCompletedTime = false,
  isCollapsed,
  onToggleCollapse,
  onClick,
}: ActionRowProps) {
  const openDetailPanel = useUiStore((s) => s.openDetailPanel);
  const projectName = useProjectStore((s) =>
    showProject && action.project_id != null
      ? s.projects.find((p) => p.id === action.project_id)?.name
      : undefined,
  );
  const topLevel = action.parent_id == null;
  const done = action.status === "done";
  const notes = action.notes ? stripMarkdown(action.notes) : "";

  return (
    <div
      onClick={onClick ?? (() => openDetailPanel(action.id))}
      className="group flex cursor-pointer items-center gap-3 rounded-lg px-3 py-2 transition-colors hover:bg-stone-50"
    >
      <StatusMark action={action} />
      <div className="min-w-0 flex-1">
        <p
          className={cn("truncate text-sm", done ? "text-stone-400 line-through" : "text-stone-800")}
          title={action.title}
        >
          {action.title}
        </p>
        {projectName !== undefined && (
          <p className="flex items-center gap-1 truncate text-xs text-stone-400">
            <GlyphIcon glyph={rowIcons.folder} size={12} />
            {projectName}
          </p>
        )}
        {notes && <p className="truncate text-xs text-stone-400">{notes}</p>}
        <LatestProgressBadge actionId={action.id} />
        {showCompletedTime && action.completed_at && (
          <p className="text-xs text-stone-400">{completionText(action.completed_at)}</p>
        )}
      </div>
      {topLevel && onToggleCollapse && (
        <span onClick={stop} onPointerDown={stop}>
          <IconButton
            label={isCollapsed ? "展开子任务" : "折叠子任务"}
            name={`${isCollapsed ? "展开子任务" : "折叠子任务"}：${action.title}`}
            aria-expanded={!isCollapsed}
            icon={
              isCollapsed ? (
                <GlyphIcon glyph={rowIcons.chevronRight} size={16} />
              ) : (
                <GlyphIcon glyph={rowIcons.chevronDown} size={16} />
              )
            }
            onClick={onToggleCollapse}
          />
        </span>
      )}
      {topLevel && <SubtaskCountBadge parentId={action.id} compact />}
      {(action.status === "ready" || action.status === "doing") && (
        <Quiet>
          <FocusButton action={action} />
        </Quiet>
      )}
      <Quiet>
        <DueDate action={action} />
      </Quiet>
      {showMenu && <ActionStatusMenu action={action} />}
    </div>
  );
}

// Controls whose clicks (also inside their popovers) stay away from the row and its drag.
function Quiet({ children }: { children: ReactNode }) {
  return (
    <span onClick={stop} onPointerDown={stop} onKeyDown={stop} className="inline-flex shrink-0 items-center">
      {children}
    </span>
  );
}

// What the name of a row's control says it acts on.
export const rowControlName = (what: string, action: Action) => `${what}：${action.title}`;

function StatusMark({ action }: { action: Action }) {
  switch (action.status) {
    case "done":
      // Checked, and left as it is: reopening is the menu's.
      return (
        <span
          role="checkbox"
          aria-checked="true"
          aria-readonly="true"
          aria-label={rowControlName("标记为完成", action)}
          data-row-done=""
          className="inline-flex shrink-0"
        >
          <GlyphIcon glyph={rowIcons.circleCheck} size={20} className="text-green-500" />
        </span>
      );
    case "doing":
      return <GlyphIcon glyph={rowIcons.play} size={20} className="text-green-500" label="执行中" />;
    case "waiting":
      return <GlyphIcon glyph={rowIcons.clock} size={20} className="text-yellow-500" label="等待中" />;
    case "blocked":
      return <GlyphIcon glyph={rowIcons.circleAlert} size={20} className="text-red-500" label="阻塞" />;
    default:
      return (
        <Quiet>
          <IconButton
            label="标记为完成"
            name={rowControlName("标记为完成", action)}
            role="checkbox"
            aria-checked="false"
            data-row-done=""
            className="size-5 rounded-full border-2 border-stone-300 hover:border-green-500 hover:bg-green-50"
            icon={null}
            // Done at once; should the backend refuse, the row comes back with the reason.
            onClick={() => void changeStatusTelling(action.id, "done", ROW_STATUS_TEXTS)}
          />
        </Quiet>
      );
  }
}

function DueDate({ action }: { action: Action }) {
  const updateAction = useActionStore((s) => s.updateAction);
  return (
    <DatePicker
      compact
      placeholder=""
      aria-label="截止日期"
      name={(shown) => `截止日期：${shown || "未设置"}`}
      owner={action.title}
      value={action.due_date}
      onChange={(date) => updateAction(action.id, { due_date: date ?? "" }).catch(() => {})}
    />
  );
}
