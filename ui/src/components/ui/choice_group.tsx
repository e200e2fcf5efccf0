// A row of buttons of which one is chosen, in the three roles a page gives such a row: tabs
// (the view shown below), radio buttons (a value of a form) and pressed buttons (a mode or a
// setting). Each role has its own looks.
import type { ReactNode } from "react";
import { cn } from "@/lib/cn";

export interface ChoiceOption<T> {
  value: T;
  label: string;
  icon?: ReactNode;
}

export interface ChoiceLook {
  group: string;
  item: string;
  on: string;
  off: string;
}

const roles = {
  tab: { group: "tablist", item: "tab", state: "aria-selected" },
  radio: { group: "radiogroup", item: "radio", state: "aria-checked" },
  pressed: { group: "group", item: undefined, state: "aria-pressed" },
} as const;

export function ChoiceGroup<T extends string | number>({
  role,
  look,
  label,
  options,
  value,
  onChoose,
  className,
}: {
  role: keyof typeof roles;
  look: ChoiceLook;
  label: string;
  options: readonly ChoiceOption<T>[];
  // Any other value chooses none.
  value: string | number | undefined;
  onChoose: (value: T) => void;
  className?: string;
}) {
  const r = roles[role];
  return (
    <div role={r.group} aria-label={label} className={cn(look.group, className)}>
      {options.map((o) => (
        <button
          key={o.value}
          type="button"
          role={r.item}
          {...{ [r.state]: o.value === value }}
          onClick={() => onChoose(o.value)}
          className={cn(look.item, o.value === value ? look.on : look.off)}
        >
          {o.icon}
          {o.label}
        </button>
      ))}
    </div>
  );
}
