// The colour palette's pickers: a grid of all colours, and a round button that opens one.
import { useState } from "react";
import { Check } from "lucide-react";
import { Popover as P } from "radix-ui";
import { OPENS, openerName } from "@/components/ui/opener";
import { cn } from "@/lib/cn";
import { COLOR_PALETTE, DEFAULT_COLOR_KEY, paletteColor } from "@/lib/palette";

export interface ColorChoiceProps {
  value: string | null | undefined;
  onChange: (key: string) => void;
}

// The columns have a fixed width: in a panel that sizes itself to its content, columns of
// fractions would shrink to nothing and the swatches would pile onto each other.
export function ColorGrid({ value, onChange }: ColorChoiceProps) {
  const current = value || DEFAULT_COLOR_KEY;
  return (
    <div className="grid w-max grid-cols-[repeat(5,1.75rem)] gap-2" role="group" aria-label="选择颜色">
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
            "focus-visible:ring-2 focus-visible:ring-amber-400 focus-visible:ring-offset-2 focus-visible:ring-offset-white focus-visible:outline-none",
            c.bg,
          )}
        >
          {/* White in both schemes: the swatches keep their colours in the dark theme too. */}
          {c.key === current && <Check className="size-4 text-[#fff]" aria-hidden />}
        </button>
      ))}
    </div>
  );
}

// A press outside the panel, or Escape, closes it; the panel stays inside the window.
export function ColorPicker({ value, onChange }: ColorChoiceProps) {
  const [open, setOpen] = useState(false);
  return (
    <P.Root open={open} onOpenChange={setOpen}>
      <P.Trigger
        type="button"
        title="选择颜色"
        aria-label={openerName(`选择颜色：${paletteColor(value).label}`, OPENS.colors)}
        className={cn(
          "block size-4 rounded-full ring-offset-1 ring-offset-white hover:ring-2 hover:ring-stone-300",
          "focus-visible:ring-2 focus-visible:ring-amber-400 focus-visible:outline-none",
          paletteColor(value).bg,
        )}
      />
      <P.Portal>
        <P.Content
          side="bottom"
          align="start"
          sideOffset={8}
          collisionPadding={8}
          aria-label="选择颜色"
          className="z-50 rounded-lg border border-stone-200 bg-white p-3 shadow-lg"
        >
          <ColorGrid
            value={value}
            onChange={(key) => {
              onChange(key);
              setOpen(false);
            }}
          />
        </P.Content>
      </P.Portal>
    </P.Root>
  );
}
