// A group of buttons of which one is checked, read as radio buttons.
import { cn } from "@/lib/cn";

export interface RadioOption<T> {
  value: T;
  label: string;
}

const looks = {
  // Rounded chips in a row, the checked one in the accent colour.
  chips: {
    item: "rounded-full border px-2.5 py-0.5 text-xs",
    on: "border-amber-400 bg-amber-50 text-amber-700",
    off: "border-stone-200 text-stone-500 hover:bg-stone-50",
  },
  // Equal parts of a row, the checked one lifted.
  parts: {
    item: "flex-1 rounded-md px-2 py-1 text-xs",
    on: "bg-white font-medium text-amber-700 shadow-sm",
    off: "text-stone-500",
  },
};

export function RadioGroup<T extends string>({
  label,
  options,
  value,
  onChange,
  look = "chips",
  className,
}: {
  label: string;
  options: readonly RadioOption<T>[];
  // Any other value checks none.
  value: string | undefined;
  onChange: (value: T) => void;
  look?: keyof typeof looks;
  className?: string;
}) {
  const l = looks[look];
  return (
    <div role="radiogroup" aria-label={label} className={cn("flex gap-1", className)}>
      {options.map((o) => (
        <button
          key={o.value}
          type="button"
          role="radio"
          aria-checked={value === o.value}
          onClick={() => onChange(o.value)}
          className={cn(l.item, value === o.value ? l.on : l.off)}
        >
          {o.label}
        </button>
      ))}
    </div>
  );
}
