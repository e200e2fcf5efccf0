import { useLayoutEffect, useRef, type ComponentProps, type RefObject } from "react";
import { Popover as P } from "radix-ui";
import { cn } from "@/lib/cn";
import { useRowHold } from "./row_hold";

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

// A popover opened from a plain button of the caller's (`anchor`), made only while open: a row of
// a long list holds just its button. Clicks on the button itself toggle it (not an outside click),
// and closing gives the focus back to the button unless the user clicked elsewhere. While open
// it keeps the button's row of a windowed list drawn, and brings a button scrolled away (it
// kept the focus) into view, so that the popover opens beside it.
export function AnchoredPopover({
  anchor,
  onOpenChange,
  children,
  ...props
}: Omit<ComponentProps<typeof P.Content>, "onInteractOutside" | "onCloseAutoFocus"> & {
  anchor: RefObject<HTMLElement | null>;
  onOpenChange: (open: boolean) => void;
  arrow?: boolean;
}) {
  const interactedOutside = useRef(false);
  useRowHold(anchor, true);
  useLayoutEffect(() => {
    anchor.current?.scrollIntoView({ block: "nearest" });
  }, [anchor]);
  return (
    <P.Root open onOpenChange={onOpenChange}>
      <P.Anchor virtualRef={anchor as RefObject<HTMLElement>} />
      <PopoverContent
        {...props}
        onInteractOutside={(e) => {
          if (anchor.current?.contains(e.target as Node)) e.preventDefault();
          else interactedOutside.current = true;
        }}
        onCloseAutoFocus={(e) => {
          e.preventDefault();
          if (!interactedOutside.current) anchor.current?.focus();
        }}
      >
        {children}
      </PopoverContent>
    </P.Root>
  );
}

// The props of the button that opens an AnchoredPopover.
export const popoverTriggerProps = (open: boolean, setOpen: (open: boolean) => void) => ({
  type: "button" as const,
  "aria-haspopup": "dialog" as const,
  "aria-expanded": open,
  "data-state": open ? "open" : "closed",
  onClick: () => setOpen(!open),
});
