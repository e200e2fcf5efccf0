// The colour palette's pickers: a grid of all colours, and a round button that opens one.
import { useEffect, useRef, useState } from "react";
import { Check } from "lucide-react";
import { cn } from "@/lib/cn";
import { COLOR_PALETTE, DEFAULT_COLOR_KEY, paletteColor } from "@/lib/palette";

export interface ColorChoiceProps {
  value: string | null | undefined;
  onChange: (key: string) => void;
}

export function ColorGrid({ value, onChange }: ColorChoiceProps) {
  const current = value || DEFAULT_COLOR_KEY;
  return (
    <div className="grid grid-cols-5 gap-2" role="group" aria-label="选择颜色">
      {COLOR_PALETTE.map((c) => (
        <button
          key={c.key}
          type="button"
          title={c.label}
          aria-label={c.label}
          aria-pressed={c.key === current}
          onClick={() => onChange(c.key)}
          className={cn(
            "flex size-7 items-center justify-center rounded-full transition-transform hover:scale-110",
            c.bg,
          )}
        >
          {c.key === current && <Check className="size-4 text-white" aria-hidden />}
        </button>
      ))}
    </div>
  );
}

export function ColorPicker({ value, onChange }: ColorChoiceProps) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  // A press anywhere outside the picker closes it.
  useEffect(() => {
    if (!open) return;
    const onDown = (e: MouseEvent) => {
      if (root.current && !root.current.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [open]);

  return (
    <div ref={root} className="relative inline-block">
      <button
        type="button"
        title="选择颜色"
        aria-label="选择颜色"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className={cn(
          "block size-4 rounded-full ring-offset-1 hover:ring-2 hover:ring-stone-300",
          paletteColor(value).bg,
        )}
      />
      {open && (
        <div className="absolute top-6 left-0 z-50 rounded-lg border border-stone-200 bg-white p-3 shadow-lg">
          <ColorGrid
            value={value}
            onChange={(key) => {
              onChange(key);
              setOpen(false);
            }}
          />
        </div>
      )}
    </div>
  );
}
