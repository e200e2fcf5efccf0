// The list column's cards: one drag-sortable list per section. A card is chosen with a click or
// Enter; the keyboard drag lives on its grip. Each section's cards are one stop of the Tab key,
// walked with the arrows.
import { useRef } from "react";
import { OpenableRow, SortableFrame, SortableItem, useRovingRows } from "@/components/action_row";
import { ProjectIcon } from "@/components/project_icon";
import { Tooltip } from "@/components/ui";
import type { Project } from "@/ipc";
import { cn } from "@/lib/cn";
import { NO_TASKS, type ProjectTaskCount } from "./project_lists";

const BADGES = [
  { key: "total", tip: "总任务数", className: "bg-stone-100 text-stone-600" },
  { key: "ready", tip: "可行动", className: "bg-green-100 text-green-700" },
  { key: "doing", tip: "进行中", className: "bg-blue-100 text-blue-700" },
] as const;

export function ProjectCard({
  project,
  counts,
  selected = false,
  className,
}: {
  project: Project;
  counts: ProjectTaskCount;
  selected?: boolean;
  className?: string;
}) {
  return (
    <div
      className={cn(
        "flex items-center gap-2 rounded-lg border px-3 py-2 text-sm transition-shadow",
        selected ? "border-amber-300 bg-amber-50" : "border-stone-200 bg-white hover:shadow-sm",
        className,
      )}
    >
      <ProjectIcon icon={project.icon} color={project.color} size="sm" />
      <span className="min-w-0 flex-1 truncate text-stone-800" title={project.name}>
        {project.name}
      </span>
      {BADGES.filter((b) => counts[b.key] > 0).map((b) => (
        <Tooltip key={b.key} content={b.tip}>
          <span
            className={cn("rounded-full px-1.5 text-xs tabular-nums", b.className)}
            aria-label={`${b.tip} ${counts[b.key]}`}
          >
            {counts[b.key]}
          </span>
        </Tooltip>
      ))}
    </div>
  );
}

export interface SortableProjectListProps {
  label: string;
  projects: readonly Project[];
  counts: ReadonlyMap<number, ProjectTaskCount>;
  selectedId: number | null;
  onSelect: (id: number) => void;
  onReorder: (activeId: number, overId: number) => void;
}

export function SortableProjectList({
  label,
  projects,
  counts,
  selectedId,
  onSelect,
  onReorder,
}: SortableProjectListProps) {
  const list = useRef<HTMLUListElement>(null);
  useRovingRows(list);
  return (
    <SortableFrame
      items={projects}
      onReorder={onReorder}
      overlay={(dragged) => (
        <ProjectCard
          project={dragged}
          counts={counts.get(dragged.id) ?? NO_TASKS}
          className="opacity-90 shadow-lg"
        />
      )}
    >
      <ul ref={list} aria-label={label} className="space-y-1">
        {projects.map((p) => (
          <SortableCard
            key={p.id}
            project={p}
            counts={counts.get(p.id) ?? NO_TASKS}
            selected={p.id === selectedId}
            onSelect={() => onSelect(p.id)}
          />
        ))}
      </ul>
    </SortableFrame>
  );
}

function SortableCard({
  project,
  counts,
  selected,
  onSelect,
}: {
  project: Project;
  counts: ProjectTaskCount;
  selected: boolean;
  onSelect: () => void;
}) {
  return (
    <SortableItem id={project.id} label={project.name} current={selected}>
      {(handle) => (
        <OpenableRow handle={handle} label={project.name} onOpen={onSelect} className="rounded-lg">
          <div onClick={onSelect} className="cursor-pointer">
            <ProjectCard project={project} counts={counts} selected={selected} />
          </div>
        </OpenableRow>
      )}
    </SortableItem>
  );
}
