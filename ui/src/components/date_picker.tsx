// A date field with a popover of quick choices and a calendar. Dates are local "YYYY-MM-DD".
import { useRef, useState } from "react";
import { Calendar, X } from "lucide-react";
import { DayPicker } from "react-day-picker";
import { zhCN } from "react-day-picker/locale";
import { rowIcons } from "@/components/row_icons";
import { GlyphIcon } from "@/components/ui/glyph_icon";
import { OPENS, openerName } from "@/components/ui/opener";
import { AnchoredPopover, popoverTriggerProps } from "@/components/ui/popover";
import { cn } from "@/lib/cn";
import { datePresets, formatDateSlashes } from "@/lib/date_presets";
import { localDateText, parseLocalDate } from "@/lib/dates";
import { Button } from "@/components/ui/button";

export interface DatePickerProps {
  value: string | null | undefined;
  onChange: (date: string | null) => void;
  placeholder?: string;
  disabled?: boolean;
  compact?: boolean;
  "aria-label"?: string;
  // The trigger's accessible name from the text it shows, when "<aria-label>: <shown>" says too
  // little; it is then read as the opener of the calendar.
  name?: (shown: string) => string;
  // The record the date belongs to, where the screen shows several alike (a row of a list).
  owner?: string;
}

// The date a calendar click gives: clicking the chosen day again clears it.
export function pickedDay(day: Date | undefined): string | null {
  return day ? localDateText(day) : null;
}

export function DatePicker({
  value,
  onChange,
  placeholder = "选择日期",
  disabled = false,
  compact = false,
  "aria-label": ariaLabel,
  name,
  owner,
}: DatePickerProps) {
  const [open, setOpen] = useState(false);
  const trigger = useRef<HTMLButtonElement>(null);
  const triggerProps = { ref: trigger, ...popoverTriggerProps(open, setOpen) };
  const selected = parseLocalDate(value) ?? undefined;
  const shown = value && selected ? formatDateSlashes(value) : placeholder;
  // An empty field that shows nothing, or just its own name, is read as not set.
  const unset = !selected && (!placeholder || placeholder === ariaLabel);
  const triggerName = openerName(
    name ? name(shown) : ariaLabel ? `${ariaLabel}: ${unset ? "未设置" : shown}` : shown,
    OPENS.calendar,
    owner,
  );
  const choose = (date: string | null) => {
    onChange(date);
    setOpen(false);
  };
  const clear = (e: { preventDefault(): void; stopPropagation(): void }) => {
    e.preventDefault();
    e.stopPropagation();
    onChange(null);
  };

  return (
    <>
      {compact ? (
        <button
          {...triggerProps}
          disabled={disabled}
          aria-label={triggerName}
          className={cn(
            "inline-flex items-center gap-1 text-xs hover:text-amber-600 disabled:opacity-50",
            selected ? "text-stone-700" : "text-stone-400",
          )}
        >
          <GlyphIcon glyph={rowIcons.calendar} size={12} />
          {shown}
        </button>
      ) : (
        <div className="relative">
          <button
            {...triggerProps}
            disabled={disabled}
            aria-label={triggerName}
            className={cn(
              "flex h-9 w-full items-center gap-2 rounded-md border border-stone-200 bg-white px-3 text-left text-sm",
              "focus-visible:border-amber-400 focus-visible:ring-2 focus-visible:ring-amber-200 focus-visible:outline-none",
              "disabled:cursor-not-allowed disabled:bg-stone-50",
              selected ? "text-stone-800" : "text-stone-400",
              // Room for the clear control, which sits over the field's end.
              selected && !disabled && "pr-8",
            )}
          >
            <Calendar className="size-4 shrink-0 text-stone-400" aria-hidden />
            <span className="flex-1 truncate">{shown}</span>
          </button>
          {selected && !disabled && (
            <span
              role="button"
              tabIndex={0}
              aria-label="清除日期"
              onClick={clear}
              onKeyDown={(e) => (e.key === "Enter" || e.key === " ") && clear(e)}
              className="absolute top-1/2 right-2 flex size-5 -translate-y-1/2 cursor-pointer items-center justify-center rounded text-stone-400 hover:bg-stone-100 hover:text-stone-700"
            >
              <X className="size-3.5" aria-hidden />
            </span>
          )}
        </div>
      )}
      {open && (
        <AnchoredPopover
          anchor={trigger}
          onOpenChange={setOpen}
          side="bottom"
          aria-label={ariaLabel ?? placeholder}
          className="text-base"
        >
          <div className="mb-2 flex flex-wrap gap-1">
            {datePresets().map((p) => (
              <Button variant="chip" size="xs" key={p.label} onClick={() => choose(p.date)}>
                {p.label}
              </Button>
            ))}
          </div>
          <DayPicker
            mode="single"
            locale={zhCN}
            weekStartsOn={1}
            selected={selected}
            defaultMonth={selected}
            onSelect={(day) => choose(pickedDay(day))}
            modifiersClassNames={{
              selected: "text-sm [&>button]:bg-amber-500 [&>button]:font-semibold [&>button]:text-white",
              today: "font-semibold text-amber-600 [&>button]:border-amber-300",
            }}
            className="text-sm [--rdp-accent-background-color:var(--color-amber-100)] [--rdp-accent-color:var(--color-amber-500)] [--rdp-day-height:2rem] [--rdp-day-width:2rem] [--rdp-day_button-border:1px_solid_transparent] [--rdp-day_button-height:1.875rem] [--rdp-day_button-width:1.875rem] [--rdp-nav-height:2rem] [--rdp-nav_button-height:1.75rem] [--rdp-nav_button-width:1.75rem] [--rdp-selected-border:1px_solid_transparent] [--rdp-today-color:var(--color-amber-600)]"
          />
          {selected && (
            <Button
              variant="quiet"
              size="xs"
              className="mt-2 w-full justify-center"
              onClick={() => choose(null)}
            >
              清除日期
            </Button>
          )}
        </AnchoredPopover>
      )}
    </>
  );
}
