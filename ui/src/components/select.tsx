// A dropdown of options built on the menu primitive.
import { useState } from "react";
import { Check, ChevronDown } from "lucide-react";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
} from "@/components/ui/dropdown_menu";
import { OPENS, openerName } from "@/components/ui/opener";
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
  // The field's name; the trigger is read as the name and the value it shows, so that the words
  // on it also name it, and then as the opener of the field's menu.
  "aria-label"?: string;
  // The record the field belongs to, where the screen shows several alike (a card of a list).
  owner?: string;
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
  default: {
    trigger: "border-stone-200 focus-visible:ring-amber-200 focus-visible:border-amber-400",
    check: "text-amber-500",
  },
  danger: {
    trigger: "border-red-300 focus-visible:ring-red-200 focus-visible:border-red-400",
    check: "text-red-500",
  },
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
  owner,
}: SelectProps<V>) {
  const [open, setOpen] = useState(false);
  const { text, muted } = selectTrigger(value, options, placeholder, emptyValue);
  const v = variantClasses[variant];
  return (
    <DropdownMenu open={open} onOpenChange={setOpen}>
      <DropdownMenuTrigger
        aria-label={openerName(
          ariaLabel && ariaLabel !== text ? `${ariaLabel}: ${text}` : text,
          OPENS.options,
          owner,
        )}
        className={cn(
          "flex h-9 w-full items-center justify-between gap-2 rounded-md border bg-white px-3 text-left text-sm",
          "focus-visible:ring-2 focus-visible:outline-none",
          v.trigger,
          muted ? "text-stone-400" : "text-stone-800",
          className,
        )}
      >
        <span className="truncate">{text}</span>
        <ChevronDown
          className={cn("size-4 shrink-0 text-stone-400 transition-transform", open && "rotate-180")}
          aria-hidden
        />
      </DropdownMenuTrigger>
      <DropdownMenuContent className="max-h-60 min-w-[var(--radix-dropdown-menu-trigger-width)]">
        {options.map((o) => (
          <DropdownMenuItem key={o.value} onSelect={() => onChange(o.value)}>
            <span className="flex-1">{optionText(o)}</span>
            {o.value === value && <Check className={cn("size-4", v.check)} aria-hidden />}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
