// A dark tooltip (in both themes) with an arrow around one trigger element (passed as the
// child). The trigger only gets a few handlers; the floating part is made when the tooltip
// opens, so a list of many rows with tooltips costs no more than its buttons. It opens after a short hover or at once
// on a keyboard focus, and closes when the pointer leaves or presses, on blur, on Escape and
// when anything scrolls (the trigger may scroll away, or out of a windowed list).
import {
  useCallback,
  useEffect,
  useRef,
  useState,
  type FocusEvent,
  type PointerEvent,
  type ReactNode,
} from "react";
import { Popover as P, Slot } from "radix-ui";
import { cn } from "@/lib/cn";

export interface TooltipProps {
  content: ReactNode;
  children: ReactNode;
  side?: "top" | "right" | "bottom" | "left";
  delayDuration?: number;
  className?: string;
}

export function Tooltip({ content, children, side = "top", delayDuration = 200, className }: TooltipProps) {
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLElement | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const cancel = () => clearTimeout(timer.current);
  const close = useCallback(() => {
    clearTimeout(timer.current);
    setOpen(false);
  }, []);
  useEffect(() => () => clearTimeout(timer.current), []);
  useEffect(() => {
    if (!open) return;
    window.addEventListener("scroll", close, { capture: true, passive: true });
    return () => window.removeEventListener("scroll", close, { capture: true });
  }, [open, close]);

  const onPointerEnter = (e: PointerEvent<HTMLElement>) => {
    if (e.pointerType === "touch") return;
    anchor.current = e.currentTarget;
    cancel();
    timer.current = setTimeout(() => setOpen(true), delayDuration);
  };
  const onFocus = (e: FocusEvent<HTMLElement>) => {
    anchor.current = e.currentTarget;
    if (e.currentTarget.matches(":focus-visible")) setOpen(true);
  };

  return (
    <>
      <Slot.Root
        onPointerEnter={onPointerEnter}
        onPointerLeave={close}
        onPointerDown={close}
        onFocus={onFocus}
        onBlur={close}
      >
        {children}
      </Slot.Root>
      {open && (
        <P.Root open onOpenChange={(next) => !next && close()}>
          <P.Anchor virtualRef={anchor as { current: HTMLElement }} />
          <P.Portal>
            <P.Content
              role="tooltip"
              side={side}
              sideOffset={4}
              collisionPadding={8}
              onOpenAutoFocus={(e) => e.preventDefault()}
              onCloseAutoFocus={(e) => e.preventDefault()}
              className={cn(
                "pointer-events-none z-50 max-w-[220px] rounded-md bg-tooltip px-2.5 py-1.5 text-xs leading-snug text-tooltip-text shadow-md",
                className,
              )}
            >
              {content}
              <P.Arrow className="fill-tooltip" />
            </P.Content>
          </P.Portal>
        </P.Root>
      )}
    </>
  );
}
