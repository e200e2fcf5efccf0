import type { ReactNode } from "react";
import { Tooltip as T } from "radix-ui";
import { cn } from "@/lib/cn";

export interface TooltipProps {
  content: ReactNode;
  children: ReactNode;
  side?: "top" | "right" | "bottom" | "left";
  delayDuration?: number;
  className?: string;
}

// A dark tooltip with an arrow around one trigger element (passed as the child).
export function Tooltip({ content, children, side = "top", delayDuration = 200, className }: TooltipProps) {
  return (
    <T.Provider delayDuration={delayDuration}>
      <T.Root>
        <T.Trigger asChild>{children}</T.Trigger>
        <T.Portal>
          <T.Content
            side={side}
            sideOffset={4}
            className={cn(
              "z-50 max-w-[220px] rounded-md bg-stone-800 px-2.5 py-1.5 text-xs leading-snug text-stone-50 shadow-md",
              className,
            )}
          >
            {content}
            <T.Arrow className="fill-stone-800" />
          </T.Content>
        </T.Portal>
      </T.Root>
    </T.Provider>
  );
}
