// A small group of buttons of which one is pressed: the choice of a mode or a setting.
import { cn } from "@/lib/cn";

export interface SegmentOption<T> {
  value: T;
  label: string;
}

const looks = {
  // The pressed one lifted off a grey track, like a tab.
  plain: {
    track: "rounded-md bg-stone-100 p-0.5 text-xs",
    item: "rounded px-2.5 py-1",
    on: "bg-white font-medium text-stone-800 shadow-sm",
    off: "text-stone-500 hover:text-stone-700",
  },
  // The pressed one in the accent colour.
  accent: {
    track: "rounded-lg bg-stone-100 p-1",
    item: "rounded-md px-3 py-1 text-xs font-medium transition-colors",
    on: "bg-amber-500 text-white shadow-sm",
    off: "text-stone-600 hover:text-stone-900",
  },
};

export function Segmented<T extends string | number>({
  label,
  options,
  value,
  onChoose,
  look = "plain",
  caption = false,
  className,
}: {
  label: string;
  options: readonly SegmentOption<T>[];
  value: T | undefined;
  onChoose: (value: T) => void;
  look?: keyof typeof looks;
  // The label shown above the group too.
  caption?: boolean;
  className?: string;
}) {
  const l = looks[look];
  const group = (
    <div role="group" aria-label={label} className={cn("inline-flex", l.track, className)}>
      {options.map((o) => (
        <button
          key={o.value}
          type="button"
          aria-pressed={o.value === value}
          onClick={() => onChoose(o.value)}
          className={cn(l.item, o.value === value ? l.on : l.off)}
        >
          {o.label}
        </button>
      ))}
    </div>
  );
  if (!caption) return group;
  return (
    <div>
      <p className="mb-2 text-xs font-medium text-stone-500">{label}</p>
      {group}
    </div>
  );
}
