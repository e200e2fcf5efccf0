// A dropdown of options built on the menu primitive.
import { useState } from "react";
import { Check, ChevronDown } from "lucide-react";
import { DropdownMenu as M } from "radix-ui";
import { cn } from "@/lib/cn";

export interface SelectOption<V extends string = string> {
  value: V;
  label: string;
  description?: string;
}

export interface SelectProps<V extends string = string> {
  value: V | null | undefined;
  onChange: (value: V) => void;
  options: readonly SelectOption<V>[];
  placeholder?: string;
  className?: string;
  variant?: "default" | "danger";
  // A value drawn grey, like the placeholder (the "none" choice of a list).
  emptyValue?: V;
  "aria-label"?: string;
}

export function optionText(o: SelectOption): string {
  return o.description ? `${o.label} - ${o.description}` : o.label;
}

// What the trigger shows, and whether it is drawn grey.
export function selectTrigger<V extends string>(
  value: V | null | undefined,
  options: readonly SelectOption<V>[],
  placeholder: string,
  emptyValue?: V,
): { text: string; muted: boolean } {
  const current = options.find((o) => o.value === value);
  if (!current) return { text: placeholder, muted: true };
  return { text: optionText(current), muted: emptyValue !== undefined && value === emptyValue };
}

const variantClasses = {
  default: { trigger: "border-stone-200 focus-visible:ring-amber-200 focus-visible:border-amber-400", check: "text-amber-500" },
  danger: { trigger: "border-red-300 focus-visible:ring-red-200 focus-visible:border-red-400", check: "text-red-500" },
};

export function Select<V extends string = string>({
  value,
  onChange,
  options,
  placeholder = "请选择",
  className,
  variant = "default",
  emptyValue,
  "aria-label": ariaLabel,
}: SelectProps<V>) {
  const [open, setOpen] = useState(false);
  const { text, muted } = selectTrigger(value, options, placeholder, emptyValue);
  const v = variantClasses[variant];
  return (
    <M.Root open={open} onOpenChange={setOpen}>
      <M.Trigger
        aria-label={ariaLabel}
        className={cn(
          "flex h-9 w-full items-center justify-between gap-2 rounded-md border bg-white px-3 text-left text-sm",
          "focus-visible:ring-2 focus-visible:outline-none",
          v.trigger,
          muted ? "text-stone-400" : "text-stone-800",
          className,
        )}
      >
        <span className="truncate">{text}</span>
        <ChevronDown className={cn("size-4 shrink-0 text-stone-400 transition-transform", open && "rotate-180")} aria-hidden />
      </M.Trigger>
      <M.Portal>
        <M.Content
          align="start"
          sideOffset={4}
          className="z-50 max-h-60 min-w-[var(--radix-dropdown-menu-trigger-width)] overflow-y-auto rounded-lg border border-stone-200 bg-white p-1 text-sm shadow-lg"
        >
          {options.map((o) => (
            <M.Item
              key={o.value}
              onSelect={() => onChange(o.value)}
              className="flex cursor-default items-center gap-2 rounded-md px-2 py-1.5 text-stone-700 outline-none select-none data-[highlighted]:bg-stone-100"
            >
              <span className="flex-1">{optionText(o)}</span>
              {o.value === value && <Check className={cn("size-4", v.check)} aria-hidden />}
            </M.Item>
          ))}
        </M.Content>
      </M.Portal>
    </M.Root>
  );
}
