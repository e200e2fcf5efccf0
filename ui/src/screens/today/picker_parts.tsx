// The title and the search field shared by the two action pickers (the focus slots and the
// focus session).
import { InfoTooltip } from "@/components/info_tooltip";

const PICKER_HINT = "显示可行动、进行中、等待中状态的 Actions（含子任务）";

export function PickerTitle({ text }: { text: string }) {
  return (
    <span className="inline-flex items-center gap-1.5">
      {text}
      <InfoTooltip text={PICKER_HINT} />
    </span>
  );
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
