// The actionable actions grouped by collection and then project, in one windowed list; a
// collection group folds.
import { useMemo } from "react";
import { ActionList, actionGroupFrame, actionRows, type ActionListRow } from "@/components/action_row";
import { ActionsRead } from "@/components/actions_unread";
import { groupedRows, useFoldedGroups } from "@/components/grouped_rows";
import { ProjectIcon } from "@/components/project_icon";
import { Disclosure } from "@/components/ui";
import type { Action } from "@/ipc";
import { cn } from "@/lib/cn";
import type { CollectionGroup } from "@/lib/group_actions";

export interface ActionableGroupListProps {
  groups: readonly CollectionGroup<Action>[];
  selectedId: number | null;
  onReorder: (activeId: number, overId: number) => void;
  onActionClick: (id: number) => void;
}

const groupKey = (id: number | null) => (id === null ? "no-collection" : String(id));

export function ActionableGroupList({
  groups,
  selectedId,
  onReorder,
  onActionClick,
}: ActionableGroupListProps) {
  const { folded: collapsed, toggle } = useFoldedGroups();

  const rows = useMemo(
    () =>
      groupedRows<ActionListRow>(
        groups.map((g, gi) => {
          const key = groupKey(g.collectionId);
          const isCollapsed = collapsed.has(key);
          return {
            key: `c:${key}`,
            frame: (children) => <section>{children}</section>,
            heading: (frames) => ({
              kind: "heading",
              key: `c:${key}`,
              frames,
              render: (props) => (
                <div {...props} className={cn(props.className, gi > 0 && "pt-4")}>
                  <Disclosure variant="rule" open={!isCollapsed} onClick={() => toggle(key)}>
                    {g.collectionName}
                  </Disclosure>
                </div>
              ),
            }),
            body: isCollapsed
              ? undefined
              : (outer) =>
                  groupedRows<ActionListRow>(
                    g.projects.map((p) => {
                      const pkey = `p:${key}:${p.projectId ?? "none"}`;
                      return {
                        key: pkey,
                        frame: (children) => <div>{children}</div>,
                        heading: (frames) => ({
                          kind: "heading",
                          key: pkey,
                          frames,
                          render: (props) => (
                            <h3 {...props} className={cn(props.className, "px-3 pt-2 pb-1")}>
                              <span className="flex items-center gap-1.5 text-sm font-medium">
                                <ProjectIcon icon={p.projectIcon} color={p.projectColor} size="sm" />
                                <span className={p.projectId === null ? "text-stone-400" : "text-stone-700"}>
                                  {p.projectName}
                                </span>
                                <span className="text-xs font-normal text-stone-400">
                                  ({p.actions.length})
                                </span>
                              </span>
                            </h3>
                          ),
                        }),
                        body: (frames) =>
                          actionRows(p.actions, [
                            ...frames,
                            actionGroupFrame(`l:${pkey}`, p.actions, p.projectName),
                          ]),
                      };
                    }),
                    outer,
                  ),
          };
        }),
      ),
    [groups, collapsed, toggle],
  );

  if (groups.length === 0)
    return (
      <ActionsRead>
        <p className="py-6 text-center text-sm text-stone-400">没有可行动的任务。先处理你的收件箱吧。</p>
      </ActionsRead>
    );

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
