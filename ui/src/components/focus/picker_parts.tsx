// The hint beside the title, the search field and the subtask lines shared by the two action
// pickers (the focus slots and the focus session).
import { InfoTooltip } from "@/components/info_tooltip";
import type { Action } from "@/ipc";
import { cn } from "@/lib/cn";

const PICKER_HINT = "显示可行动、进行中、等待中状态的 Actions（含子任务）";

// Beside the pickers' titles (outside them, so the dialog's name is the title alone).
export function PickerHint() {
  return <InfoTooltip text={PICKER_HINT} />;
}

export function PickerSearch({ value, onChange }: { value: string; onChange: (text: string) => void }) {
  return (
    <input
      autoFocus
      value={value}
      onChange={(e) => onChange(e.target.value)}
      placeholder="搜索 Actions..."
      aria-label="搜索 Actions..."
      className="mt-4 h-9 w-full rounded-md border border-stone-200 px-3 text-sm focus:border-amber-400 focus:ring-2 focus:ring-amber-200 focus:outline-none"
    />
  );
}

// The titles of a candidate's subtasks, under its button; nothing when it has none.
export function PickerSubtasks({ subtasks, className }: { subtasks: readonly Action[]; className: string }) {
  if (subtasks.length === 0) return null;
  return (
    <ul className={cn("space-y-0.5 text-xs text-stone-400", className)}>
      {subtasks.map((s) => (
        <li key={s.id} className="truncate">
          {s.title}
        </li>
      ))}
    </ul>
  );
}
