// The subtasks under a focus card or a session entry: a checkbox that toggles done, and the
// title, which opens the subtask.
import { rowIcons } from "@/components/row_icons";
import { GlyphIcon } from "@/components/ui/glyph_icon";
import type { Action, ActionStatus } from "@/ipc";
import { QUIET_STATUS_TEXTS, changeStatusTelling } from "@/hooks/use_status_commands";
import { cn } from "@/lib/cn";

const toggled = (status: ActionStatus): ActionStatus => (status === "done" ? "ready" : "done");

export function SubtaskChecklist({
  subtasks,
  onOpen,
  className,
}: {
  subtasks: readonly Action[];
  onOpen: (id: number) => void;
  className?: string;
}) {
  if (subtasks.length === 0) return null;
  return (
    <ul className={cn("mt-2 space-y-1 pl-9", className)} aria-label="子任务">
      {subtasks.map((s) => {
        const done = s.status === "done";
        return (
          <li key={s.id} className="flex items-center gap-2 text-sm">
            <button
              type="button"
              role="checkbox"
              aria-checked={done}
              aria-label={s.title}
              onClick={(e) => {
                e.stopPropagation();
                void changeStatusTelling(s.id, toggled(s.status), QUIET_STATUS_TEXTS);
              }}
              className={cn(
                "flex size-4 shrink-0 items-center justify-center rounded border transition-colors",
                done ? "border-green-500 bg-green-500 text-white" : "border-stone-300 hover:border-green-500",
              )}
            >
              {done && <GlyphIcon glyph={rowIcons.check} size={12} />}
            </button>
            <button
              type="button"
              onClick={(e) => {
                e.stopPropagation();
                onOpen(s.id);
              }}
              className={cn(
                "min-w-0 truncate text-left hover:text-amber-700",
                done ? "text-stone-400 line-through" : "text-stone-700",
              )}
            >
              {s.title}
            </button>
          </li>
        );
      })}
    </ul>
  );
}
