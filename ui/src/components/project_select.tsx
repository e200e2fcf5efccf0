// A dropdown of projects with a "no project" entry first. The seeded Inbox project is never
// offered; a value that names it (or no listed project) shows as no project.
import { Check, ChevronDown, Folder } from "lucide-react";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "@/components/ui/dropdown_menu";
import { OPENS, openerName } from "@/components/ui/opener";
import type { Project } from "@/ipc";
import { listedProjects } from "@/stores";
import { cn } from "@/lib/cn";
import { paletteColor } from "@/lib/palette";

export interface ProjectSelectProps {
  projects: readonly Pick<Project, "id" | "name" | "color">[];
  selectedId: number | null;
  onSelect: (projectId: number | null) => void;
  nullLabel?: string;
  className?: string;
  // The field's name, read before the project it shows (a filter names itself so).
  "aria-label"?: string;
  // The record the field belongs to, where the screen shows several alike (a card of a list).
  owner?: string;
}

export function ProjectSelect({
  projects,
  selectedId,
  onSelect,
  nullLabel = "无项目",
  className,
  "aria-label": ariaLabel = "项目",
  owner,
}: ProjectSelectProps) {
  const listed = listedProjects(projects);
  const selected = listed.find((p) => p.id === selectedId);
  return (
    <DropdownMenu>
      <DropdownMenuTrigger
        aria-label={openerName(`${ariaLabel}: ${selected?.name ?? nullLabel}`, OPENS.projects, owner)}
        className={cn(
          "flex h-9 w-full items-center gap-2 rounded-md border border-stone-200 bg-white px-3 text-left text-sm text-stone-800",
          "focus-visible:border-amber-400 focus-visible:ring-2 focus-visible:ring-amber-200 focus-visible:outline-none",
          className,
        )}
      >
        <Folder className="size-4 shrink-0 text-stone-400" aria-hidden />
        <span className="flex-1 truncate">{selected?.name ?? nullLabel}</span>
        <ChevronDown className="size-4 shrink-0 text-stone-400" aria-hidden />
      </DropdownMenuTrigger>
      <DropdownMenuContent className="max-h-72 min-w-[200px]">
        <DropdownMenuItem onSelect={() => onSelect(null)}>
          <span className="flex-1">{nullLabel}</span>
          {!selected && <Check className="size-4 text-amber-500" aria-hidden />}
        </DropdownMenuItem>
        {listed.length > 0 && <DropdownMenuSeparator />}
        {listed.map((p) => (
          <DropdownMenuItem key={p.id} onSelect={() => onSelect(p.id)}>
            <span className={cn("size-3 shrink-0 rounded-full", paletteColor(p.color).bg)} aria-hidden />
            <span className="flex-1 truncate">{p.name}</span>
            {p.id === selectedId && <Check className="size-4 text-amber-500" aria-hidden />}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
