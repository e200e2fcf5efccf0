import type { ButtonHTMLAttributes, Ref } from "react";
import { cn } from "@/lib/cn";

const variants = {
  primary: "bg-amber-500 text-white hover:bg-amber-600 disabled:bg-amber-300",
  secondary: "border border-stone-200 bg-white text-stone-700 hover:bg-stone-50",
  ghost: "text-stone-600 hover:bg-stone-100 hover:text-stone-900",
  danger: "bg-red-500 text-white hover:bg-red-600 disabled:bg-red-300",
} as const;

const sizes = {
  sm: "h-7 gap-1 px-2 text-xs",
  md: "h-9 gap-2 px-3 text-sm",
  lg: "h-11 gap-2 px-4 text-base",
  icon: "size-8 justify-center",
} as const;

export type ButtonVariant = keyof typeof variants;
export type ButtonSize = keyof typeof sizes;

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  ref?: Ref<HTMLButtonElement>;
}

// The page's button. Native props pass through; `type` defaults to "button" so that a button
// inside a form never submits it by accident.
export function Button({
  variant = "secondary",
  size = "md",
  className,
  type = "button",
  ...props
}: ButtonProps) {
  return (
    <button
      type={type}
      className={cn(
        "inline-flex shrink-0 items-center rounded-md font-medium transition-colors",
        "focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-amber-500",
        "disabled:cursor-not-allowed disabled:opacity-60",
        variants[variant],
        sizes[size],
        className,
      )}
      {...props}
    />
  );
}
