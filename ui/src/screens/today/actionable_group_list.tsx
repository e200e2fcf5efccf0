// The actionable actions grouped by collection and then project, in one windowed list; a
// collection group folds.
import { useMemo, useState } from "react";
import { ChevronDown } from "lucide-react";
import {
  ActionList,
  actionGroupFrame,
  actionRows,
  type ActionListRow,
} from "@/components/action_row/action_list";
import { ProjectIcon } from "@/components/project_icon";
import type { Action } from "@/ipc";
import { cn } from "@/lib/cn";
import { groupActionsByCollection } from "@/lib/group_actions";
import { useCollectionStore, useProjectStore } from "@/stores";

export interface ActionableGroupListProps {
  actions: readonly Action[];
  selectedId: number | null;
  onReorder: (activeId: number, overId: number) => void;
  onActionClick: (id: number) => void;
}

const groupKey = (id: number | null) => (id === null ? "no-collection" : String(id));

export function ActionableGroupList({
  actions,
  selectedId,
  onReorder,
  onActionClick,
}: ActionableGroupListProps) {
  const projects = useProjectStore((s) => s.projects);
  const collections = useCollectionStore((s) => s.collections);
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(() => new Set());
  const groups = useMemo(
    () => groupActionsByCollection(actions, projects, collections),
    [actions, projects, collections],
  );

  const rows = useMemo(() => {
    const toggle = (key: string) =>
      setCollapsed((prev) => {
        const next = new Set(prev);
        if (!next.delete(key)) next.add(key);
        return next;
      });
    const out: ActionListRow[] = [];
    groups.forEach((g, gi) => {
      const key = groupKey(g.collectionId);
      const isCollapsed = collapsed.has(key);
      const section = {
        key: `c:${key}`,
        render: (children: React.ReactNode) => <section>{children}</section>,
      };
      out.push({
        kind: "heading",
        key: `c:${key}`,
        frames: [section],
        render: (props) => (
          <div {...props} className={cn(props.className, gi > 0 && "pt-4")}>
            <button
              type="button"
              aria-expanded={!isCollapsed}
              onClick={() => toggle(key)}
              className="flex w-full items-center gap-3 py-1 text-xs font-medium text-stone-500 hover:text-stone-700"
            >
              <span className="h-px flex-1 bg-stone-200" aria-hidden />
              <span className="flex items-center gap-1">
                {g.collectionName}
                <ChevronDown
                  className={cn("size-3.5 transition-transform", isCollapsed && "-rotate-90")}
                  aria-hidden
                />
              </span>
              <span className="h-px flex-1 bg-stone-200" aria-hidden />
            </button>
          </div>
        ),
      });
      if (isCollapsed) return;
      for (const p of g.projects) {
        const pkey = `p:${key}:${p.projectId ?? "none"}`;
        const project = { key: pkey, render: (children: React.ReactNode) => <div>{children}</div> };
        out.push({
          kind: "heading",
          key: pkey,
          frames: [section, project],
          render: (props) => (
            <h3 {...props} className={cn(props.className, "px-3 pt-2 pb-1")}>
              <span className="flex items-center gap-1.5 text-sm font-medium">
                <ProjectIcon icon={p.projectIcon} color={p.projectColor} size="sm" />
                <span className={p.projectId === null ? "text-stone-400" : "text-stone-700"}>
                  {p.projectName}
                </span>
                <span className="text-xs font-normal text-stone-400">({p.actions.length})</span>
              </span>
            </h3>
          ),
        });
        out.push(
          ...actionRows(p.actions, [
            section,
            project,
            actionGroupFrame(`l:${pkey}`, p.actions, p.projectName),
          ]),
        );
      }
    });
    return out;
  }, [groups, collapsed]);

  if (groups.length === 0)
    return <p className="py-6 text-center text-sm text-stone-400">没有可行动的任务。先处理你的收件箱吧。</p>;

  return (
    <ActionList
      rows={rows}
      selectedId={selectedId}
      onReorder={onReorder}
      onActionClick={onActionClick}
      onSubtaskClick={onActionClick}
    />
  );
}
