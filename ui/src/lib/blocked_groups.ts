// The Blocked page's three views: by the newest blocker's type, by project, by expected date.
import type { BlockerType } from "@/ipc/enumerations";

// The order the types are shown in, here and in the blocker form: every type once.
export const BLOCKER_TYPE_ORDER: readonly BlockerType[] = [
  "external",
  "time",
  "resource",
  "decision",
  "action",
];

// The Blocked page's heading of each type.
export const BLOCKER_TYPE_LABELS: Record<BlockerType, string> = {
  external: "外部因素",
  time: "时间相关",
  resource: "资源不足",
  decision: "等待决策",
  action: "依赖任务",
};

interface BlockedFields {
  id: number;
  project_id: number | null;
}
interface BlockerFields {
  blocker_type: BlockerType;
  expected_resolve_date: string | null;
}
interface ProjectFields {
  id: number;
  name: string;
}

// Lists come newest first: the first blocker is the one that counts.
export type BlockerMap = ReadonlyMap<number, readonly BlockerFields[]>;

export interface LabelledGroup<A> {
  key: string;
  label: string;
  actions: A[];
}

export function groupBlockedByType<A extends BlockedFields>(actions: readonly A[], blockers: BlockerMap) {
  const byType = new Map<BlockerType, A[]>();
  const unclassified: A[] = [];
  for (const a of actions) {
    const first = blockers.get(a.id)?.[0];
    if (!first) unclassified.push(a);
    else byType.set(first.blocker_type, [...(byType.get(first.blocker_type) ?? []), a]);
  }
  const groups: LabelledGroup<A>[] = BLOCKER_TYPE_ORDER.filter((t) => byType.has(t)).map((t) => ({
    key: t,
    label: BLOCKER_TYPE_LABELS[t],
    actions: byType.get(t)!,
  }));
  if (unclassified.length) groups.push({ key: "unclassified", label: "未分类", actions: unclassified });
  return groups;
}

export interface ProjectGroupOf<A, P> {
  projectId: number | null;
  project: P | null;
  actions: A[];
}

const byName = new Intl.Collator().compare;

export function groupBlockedByProject<A extends BlockedFields, P extends ProjectFields>(
  actions: readonly A[],
  projects: readonly P[],
): ProjectGroupOf<A, P>[] {
  const groups = new Map<number | null, ProjectGroupOf<A, P>>();
  for (const a of actions) {
    const key = a.project_id ?? null;
    let g = groups.get(key);
    if (!g) {
      g = {
        projectId: key,
        project: key === null ? null : (projects.find((p) => p.id === key) ?? null),
        actions: [],
      };
      groups.set(key, g);
    }
    g.actions.push(a);
  }
  return [...groups.values()].sort((a, b) => {
    if (a.project && b.project) return byName(a.project.name, b.project.name);
    return Number(!!b.project) - Number(!!a.project);
  });
}

export interface DateSplit<A> {
  overdue: A[];
  today: A[];
  later: A[];
}

export function splitBlockedByDate<A extends BlockedFields>(
  actions: readonly A[],
  blockers: BlockerMap,
  today: string,
): DateSplit<A> {
  const split: DateSplit<A> = { overdue: [], today: [], later: [] };
  for (const a of actions) {
    const date = blockers.get(a.id)?.[0]?.expected_resolve_date;
    if (!date || date > today) split.later.push(a);
    else if (date < today) split.overdue.push(a);
    else split.today.push(a);
  }
  return split;
}
