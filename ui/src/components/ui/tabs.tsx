// A row of tabs choosing which view a page shows below them.
import type { ReactNode } from "react";
import { cn } from "@/lib/cn";

export interface TabOption<K extends string> {
  value: K;
  label: string;
  icon?: ReactNode;
}

export function Tabs<K extends string>({
  label,
  tabs,
  value,
  onChange,
  className,
}: {
  label: string;
  tabs: readonly TabOption<K>[];
  value: K;
  onChange: (value: K) => void;
  className?: string;
}) {
  return (
    <div
      role="tablist"
      aria-label={label}
      className={cn("inline-flex gap-1 rounded-lg bg-stone-100 p-1", className)}
    >
      {tabs.map((t) => (
        <button
          key={t.value}
          type="button"
          role="tab"
          aria-selected={value === t.value}
          onClick={() => onChange(t.value)}
          className={cn(
            "inline-flex items-center gap-1.5 rounded-md px-3 py-1 text-sm transition-colors",
            value === t.value
              ? "bg-white font-medium text-stone-900 shadow-sm"
              : "text-stone-500 hover:text-stone-800",
          )}
        >
          {t.icon}
          {t.label}
        </button>
      ))}
    </div>
  );
}
