// A white panel with a border, optionally under a small heading with an icon.
import type { ReactNode } from "react";
import { cn } from "@/lib/cn";

export function Card({
  title,
  icon,
  className,
  children,
}: {
  title?: string;
  icon?: ReactNode;
  className?: string;
  children: ReactNode;
}) {
  return (
    <div className={cn("rounded-xl border border-stone-200 bg-white p-5 shadow-sm", className)}>
      {title && (
        <h3 className="mb-3 flex items-center gap-2 text-sm font-semibold text-stone-800">
          {icon}
          {title}
        </h3>
      )}
      {children}
    </div>
  );
}
