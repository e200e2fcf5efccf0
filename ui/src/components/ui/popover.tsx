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
  children,
  ...props
}: ComponentProps<typeof P.Content> & { arrow?: boolean }) {
  return (
    <P.Portal>
      <P.Content
        sideOffset={sideOffset}
        align={align}
        className={cn(
          "z-50 rounded-lg border border-stone-200 bg-white p-3 text-sm text-stone-700 shadow-lg focus:outline-none",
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
