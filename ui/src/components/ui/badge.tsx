import type { HTMLAttributes } from "react";
import { cn } from "@/lib/cn";

const tones = {
  amber: "bg-amber-100 text-amber-700",
  yellow: "bg-yellow-100 text-yellow-700",
  red: "bg-red-100 text-red-700",
  blue: "bg-blue-100 text-blue-700",
  green: "bg-green-100 text-green-700",
  stone: "bg-stone-100 text-stone-600",
} as const;

export type BadgeTone = keyof typeof tones;

export interface BadgeProps extends HTMLAttributes<HTMLSpanElement> {
  tone?: BadgeTone;
}

// A small rounded count or label.
export function Badge({ tone = "amber", className, ...props }: BadgeProps) {
  return (
    <span
      className={cn(
        "inline-flex min-w-5 items-center justify-center rounded-full px-1.5 text-xs font-medium tabular-nums leading-5",
        tones[tone],
        className,
      )}
      {...props}
    />
  );
}
