// The actionable actions grouped by collection and then project, in one windowed list; a
// collection group folds.
import { memo, useMemo, useState } from "react";
import { ActionList, actionGroupFrame, actionRows, type ActionListRow } from "@/components/action_row";
import { ActionsRead } from "@/components/actions_unread";
import { collectionRows, useFoldedGroups } from "@/components/grouped_rows";
import { ProjectIcon } from "@/components/project_icon";
import { Disclosure } from "@/components/ui";
import { sameProps, type VirtualRowProps } from "@/components/virtual_list";
import type { Action } from "@/ipc";
import { cn } from "@/lib/cn";
import type { CollectionGroup, ProjectGroup } from "@/lib/group_actions";

export interface ActionableGroupListProps {
  groups: readonly CollectionGroup<Action>[];
  selectedId: number | null;
  onReorder: (activeId: number, overId: number) => void;
  onActionClick: (id: number) => void;
}

export function ActionableGroupList({
  groups,
  selectedId,
  onReorder,
  onActionClick,
}: ActionableGroupListProps) {
  const { folded: collapsed, toggle } = useFoldedGroups();
  // The rows of each project group, made once for it: the groups a change leaves alone keep
  // their identity (keptGrouping), and so their rows and their sortable ids stay as they were.
  const [madeRows] = useState(
    () => new WeakMap<ProjectGroup<Action>, { listKey: string; rows: ActionListRow[] }>(),
  );

  const rows = useMemo(
    () =>
      collectionRows<ActionListRow, Action>(groups, {
        folded: (key) => collapsed.has(key),
        collectionHeading: (g, { rowKey, frames, index, foldKey }) => ({
          kind: "heading",
          key: rowKey,
          frames,
          size: index > 0 ? 40 : 24,
          render: (props) => (
            <CollectionHeading
              rowProps={props}
              spaced={index > 0}
              name={g.collectionName}
              foldKey={foldKey}
              open={!collapsed.has(foldKey)}
              onToggle={toggle}
            />
          ),
        }),
        projectHeading: (p, { rowKey, frames }) => ({
          kind: "heading",
          key: rowKey,
          frames,
          size: 32,
          render: (props) => (
            <ProjectHeading
              rowProps={props}
              icon={p.projectIcon}
              color={p.projectColor}
              name={p.projectName}
              none={p.projectId === null}
              count={p.actions.length}
            />
          ),
        }),
        projectRows: (p, frames, listKey) => {
          const made = madeRows.get(p);
          if (made?.listKey === listKey) return made.rows;
          const rows = actionRows(p.actions, [
            ...frames,
            actionGroupFrame(listKey, p.actions, p.projectName),
          ]);
          madeRows.set(p, { listKey, rows });
          return rows;
        },
      }),
    [groups, collapsed, toggle, madeRows],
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

// The headings are drawn again only when what they show changes, not with every change of the
// rows under them.
const CollectionHeading = memo(function CollectionHeading({
  rowProps,
  spaced,
  name,
  foldKey,
  open,
  onToggle,
}: {
  rowProps: VirtualRowProps;
  spaced: boolean;
  name: string;
  foldKey: string;
  open: boolean;
  onToggle: (foldKey: string) => void;
}) {
  return (
    <div {...rowProps} className={cn(rowProps.className, spaced && "pt-4")}>
      <Disclosure variant="rule" open={open} onClick={() => onToggle(foldKey)}>
        {name}
      </Disclosure>
    </div>
  );
}, sameProps);

const ProjectHeading = memo(function ProjectHeading({
  rowProps,
  icon,
  color,
  name,
  none,
  count,
}: {
  rowProps: VirtualRowProps;
  icon: string | null;
  color: string | null;
  name: string;
  none: boolean;
  count: number;
}) {
  return (
    <h3 {...rowProps} className={cn(rowProps.className, "px-3 pt-2 pb-1")}>
      <span className="flex items-center gap-1.5 text-sm font-medium">
        <ProjectIcon icon={icon} color={color} size="sm" />
        <span className={none ? "text-stone-400" : "text-stone-700"}>{name}</span>
        <span className="text-xs font-normal text-stone-400">({count})</span>
      </span>
    </h3>
  );
}, sameProps);
