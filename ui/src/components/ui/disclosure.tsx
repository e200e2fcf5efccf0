import type { ButtonHTMLAttributes, ReactNode } from "react";
import { ChevronDown } from "lucide-react";
import { cn } from "@/lib/cn";

// A look is the heading's ground and type; its chevron points down while what follows is shown
// and to the right while it is folded.
const variants = {
  // A section of a list by status (a project's actions): the section's colour comes from the caller.
  section: { look: "w-full gap-1 py-1 text-sm font-medium", chevron: "size-4" },
  // A group of finished actions by period.
  group: {
    look: "w-full gap-1.5 rounded-md py-1 text-left text-sm font-semibold text-green-700 hover:bg-green-50",
    chevron: "size-4",
  },
  // A group between two rules, the chevron after its name (Today's collections).
  rule: {
    look: "w-full gap-3 py-1 text-xs font-medium text-stone-500 hover:text-stone-700",
    chevron: "size-3.5 transition-transform",
  },
  // A white card heading its rows (a person's actions); its foot opens onto them.
  card: {
    look: "w-full gap-3 border border-stone-200 bg-white px-3 py-2 text-left",
    chevron: "size-4 text-stone-400",
  },
  // Small grey text that acts (a history under a section of the panel).
  link: { look: "gap-1 text-xs text-stone-500 hover:text-stone-800", chevron: "size-3.5" },
} as const;

export type DisclosureVariant = keyof typeof variants;

export interface DisclosureProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "type" | "children"> {
  open: boolean;
  variant: DisclosureVariant;
  children: ReactNode;
}

// A heading that shows or hides what follows it: a button that says whether it is open.
export function Disclosure({ open, variant, className, children, ...props }: DisclosureProps) {
  const { look, chevron } = variants[variant];
  const icon = <ChevronDown className={cn("shrink-0", chevron, !open && "-rotate-90")} aria-hidden />;
  return (
    <button
      type="button"
      aria-expanded={open}
      className={cn(
        "flex items-center rounded-md transition-colors",
        "focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-amber-500",
        look,
        variant === "card" && (open ? "rounded-none rounded-t-xl border-b-0" : "rounded-xl"),
        className,
      )}
      {...props}
    >
      {variant === "rule" ? (
        <>
          <span className="h-px flex-1 bg-stone-200" aria-hidden />
          <span className="flex items-center gap-1">
            {children}
            {icon}
          </span>
          <span className="h-px flex-1 bg-stone-200" aria-hidden />
        </>
      ) : (
        <>
          {icon}
          {children}
        </>
      )}
    </button>
  );
}
