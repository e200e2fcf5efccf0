import type { ButtonHTMLAttributes, ReactNode, Ref } from "react";
import { cn } from "@/lib/cn";
import { Tooltip } from "./tooltip";

export interface IconButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "aria-label"> {
  // The tooltip's text, which is also the button's accessible name unless `name` is given.
  label: string;
  // The accessible name when it says more than the tooltip (what the button acts on); it holds
  // the tooltip's text.
  name?: string;
  icon: ReactNode;
  tooltip?: boolean;
  ref?: Ref<HTMLButtonElement>;
}

// A button that shows only an icon: its name for assistive technology is the tooltip's text, or
// a longer one that holds it.
export function IconButton({
  label,
  name,
  icon,
  tooltip = true,
  className,
  type = "button",
  ...props
}: IconButtonProps) {
  const button = (
    <button
      type={type}
      aria-label={name ?? label}
      className={cn(
        "inline-flex size-7 shrink-0 items-center justify-center rounded-md text-stone-500 transition-colors",
        "hover:bg-stone-100 hover:text-stone-800 disabled:cursor-not-allowed disabled:opacity-50",
        "focus-visible:outline-2 focus-visible:outline-offset-1 focus-visible:outline-amber-500",
        className,
      )}
      {...props}
    >
      {icon}
    </button>
  );
  return tooltip ? <Tooltip content={label}>{button}</Tooltip> : button;
}
