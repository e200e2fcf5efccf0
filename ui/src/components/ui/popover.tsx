import type { ComponentProps } from "react";
import { Popover as P } from "radix-ui";
import { cn } from "@/lib/cn";

export const Popover = P.Root;
export const PopoverTrigger = P.Trigger;
export const PopoverClose = P.Close;

export function PopoverContent({
  className,
  sideOffset = 6,
  align = "start",
  arrow = false,
  collisionPadding = 8,
  children,
  ...props
}: ComponentProps<typeof P.Content> & { arrow?: boolean }) {
  // Flips or shifts to stay inside the window, and scrolls when even that leaves too little room.
  return (
    <P.Portal>
      <P.Content
        sideOffset={sideOffset}
        align={align}
        collisionPadding={collisionPadding}
        className={cn(
          "z-50 max-h-(--radix-popover-content-available-height) overflow-y-auto rounded-lg border border-stone-200 bg-white p-3 text-sm text-stone-700 shadow-lg focus:outline-none",
          className,
        )}
        {...props}
      >
        {children}
        {arrow && <P.Arrow className="fill-white" />}
      </P.Content>
    </P.Portal>
  );
}
