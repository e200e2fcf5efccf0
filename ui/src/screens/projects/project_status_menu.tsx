// A project's status as a coloured pill that opens the list of statuses.
import { useState } from "react";
import { Check, ChevronDown } from "lucide-react";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
  OPENS,
  openerName,
} from "@/components/ui";
import { PROJECT_STATUSES, type ProjectStatus } from "@/ipc";
import { cn } from "@/lib/cn";
import { PROJECT_STATUS_LABEL } from "./project_lists";

export const PROJECT_STATUS_STYLE: Record<ProjectStatus, { dot: string; pill: string }> = {
  pending: { dot: "bg-stone-400", pill: "bg-stone-100 text-stone-600" },
  active: { dot: "bg-emerald-500", pill: "bg-emerald-50 text-emerald-700" },
  on_hold: { dot: "bg-amber-500", pill: "bg-amber-50 text-amber-700" },
  completed: { dot: "bg-blue-500", pill: "bg-blue-50 text-blue-700" },
  archived: { dot: "bg-stone-300", pill: "bg-stone-50 text-stone-400" },
};

export function ProjectStatusMenu({
  status,
  onChange,
}: {
  status: ProjectStatus;
  onChange: (status: ProjectStatus) => void;
}) {
  const [open, setOpen] = useState(false);
  const style = PROJECT_STATUS_STYLE[status] ?? PROJECT_STATUS_STYLE.active;
  return (
    <DropdownMenu open={open} onOpenChange={setOpen}>
      <DropdownMenuTrigger
        aria-label={openerName(`项目状态: ${PROJECT_STATUS_LABEL[status]}`, OPENS.statuses)}
        className={cn(
          "inline-flex items-center gap-1.5 rounded-full px-2.5 py-1 text-xs font-medium",
          style.pill,
        )}
      >
        <span className={cn("size-2 rounded-full", style.dot)} aria-hidden />
        {PROJECT_STATUS_LABEL[status]}
        <ChevronDown className={cn("size-3 transition-transform", open && "rotate-180")} aria-hidden />
      </DropdownMenuTrigger>
      <DropdownMenuContent>
        {PROJECT_STATUSES.map((s) => (
          <DropdownMenuItem key={s} onSelect={() => onChange(s)}>
            <span className={cn("size-2 rounded-full", PROJECT_STATUS_STYLE[s].dot)} aria-hidden />
            <span className="flex-1">{PROJECT_STATUS_LABEL[s]}</span>
            {s === status && <Check className="size-4 text-amber-500" aria-hidden />}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
