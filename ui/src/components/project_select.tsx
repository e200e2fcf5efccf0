// A dropdown of projects with a "no project" entry first.
import { Check, ChevronDown, Folder } from "lucide-react";
import { DropdownMenu as M } from "radix-ui";
import type { Project } from "@/ipc";
import { cn } from "@/lib/cn";

export interface ProjectSelectProps {
  projects: readonly Pick<Project, "id" | "name" | "color">[];
  selectedId: number | null;
  onSelect: (projectId: number | null) => void;
  nullLabel?: string;
  className?: string;
}

const itemClass =
  "flex cursor-default items-center gap-2 rounded-md px-2 py-1.5 text-stone-700 outline-none select-none data-[highlighted]:bg-stone-100";

export function ProjectSelect({ projects, selectedId, onSelect, nullLabel = "无项目", className }: ProjectSelectProps) {
  const selected = projects.find((p) => p.id === selectedId);
  return (
    <M.Root>
      <M.Trigger
        aria-label={`项目: ${selected?.name ?? nullLabel}`}
        className={cn(
          "flex h-9 w-full items-center gap-2 rounded-md border border-stone-200 bg-white px-3 text-left text-sm text-stone-800",
          "focus-visible:border-amber-400 focus-visible:ring-2 focus-visible:ring-amber-200 focus-visible:outline-none",
          className,
        )}
      >
        <Folder className="size-4 shrink-0 text-stone-400" aria-hidden />
        <span className="flex-1 truncate">{selected?.name ?? nullLabel}</span>
        <ChevronDown className="size-4 shrink-0 text-stone-400" aria-hidden />
      </M.Trigger>
      <M.Portal>
        <M.Content
          align="start"
          sideOffset={4}
          className="z-50 max-h-72 min-w-[200px] overflow-y-auto rounded-lg border border-stone-200 bg-white p-1 text-sm shadow-lg"
        >
          <M.Item className={itemClass} onSelect={() => onSelect(null)}>
            <span className="flex-1">{nullLabel}</span>
            {selectedId == null && <Check className="size-4 text-amber-500" aria-hidden />}
          </M.Item>
          {projects.length > 0 && <M.Separator className="my-1 h-px bg-stone-100" />}
          {projects.map((p) => (
            <M.Item key={p.id} className={itemClass} onSelect={() => onSelect(p.id)}>
              <span className="size-3 shrink-0 rounded-full" style={{ backgroundColor: p.color || "#6B7280" }} aria-hidden />
              <span className="flex-1 truncate">{p.name}</span>
              {p.id === selectedId && <Check className="size-4 text-amber-500" aria-hidden />}
            </M.Item>
          ))}
        </M.Content>
      </M.Portal>
    </M.Root>
  );
}
