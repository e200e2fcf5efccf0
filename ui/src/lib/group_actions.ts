// Groups actions by collection and project, as the focus-slot picker and the project views show
// them. Structural types, so that any record with these fields can be grouped.
import { sameItems } from "./same_items";

export interface GroupableAction {
  project_id: number | null;
}
export interface GroupableProject {
  id: number;
  name: string;
  color: string | null;
  icon: string | null;
  sort_order: number;
  collection_id: number | null;
}
export interface GroupableCollection {
  id: number;
  name: string;
  sort_order: number;
}

export interface ProjectGroup<A> {
  projectId: number | null;
  projectName: string;
  projectColor: string | null;
  projectIcon: string | null;
  actions: A[];
}

export interface CollectionGroup<A> {
  collectionId: number | null;
  collectionName: string;
  projects: ProjectGroup<A>[];
}

// Array.prototype.sort is stable, so equal sort_order values keep their input order.
const bySortOrder = <T extends { sort_order: number }>(list: T[]) =>
  [...list].sort((a, b) => a.sort_order - b.sort_order);

export function groupActionsByCollection<A extends GroupableAction>(
  actions: readonly A[],
  projects: readonly GroupableProject[],
  collections: readonly GroupableCollection[],
): CollectionGroup<A>[] {
  const actionsByProject = new Map<number | null, A[]>();
  for (const a of actions) {
    const key = a.project_id ?? null;
    const list = actionsByProject.get(key);
    if (list) list.push(a);
    else actionsByProject.set(key, [a]);
  }
  const projectsByCollection = new Map<number | null, GroupableProject[]>();
  for (const p of projects) {
    const key = p.collection_id ?? null;
    const list = projectsByCollection.get(key);
    if (list) list.push(p);
    else projectsByCollection.set(key, [p]);
  }
  const projectGroups = (list: GroupableProject[] | undefined): ProjectGroup<A>[] =>
    bySortOrder(list ?? []).flatMap((p) => {
      const acts = actionsByProject.get(p.id);
      if (!acts?.length) return [];
      return [
        { projectId: p.id, projectName: p.name, projectColor: p.color, projectIcon: p.icon, actions: acts },
      ];
    });

  const groups: CollectionGroup<A>[] = [];
  for (const c of bySortOrder([...collections])) {
    const ps = projectGroups(projectsByCollection.get(c.id));
    if (ps.length) groups.push({ collectionId: c.id, collectionName: c.name, projects: ps });
  }
  const loose = projectGroups(projectsByCollection.get(null));
  const withoutProject = actionsByProject.get(null);
  if (withoutProject?.length)
    loose.push({
      projectId: null,
      projectName: "无项目",
      projectColor: null,
      projectIcon: null,
      actions: withoutProject,
    });
  if (loose.length) groups.push({ collectionId: null, collectionName: "无项目集", projects: loose });
  return groups;
}

// The number of actions the groups show: actions of projects or collections not held are in none.
export function countGroupedActions<A>(groups: readonly CollectionGroup<A>[]): number {
  return groups.reduce((n, g) => n + g.projects.reduce((m, p) => m + p.actions.length, 0), 0);
}

// A grouping that answers, for each group equal to one of its last answer (the same fields, the
// same members in the same order), that group itself, and the last answer itself when nothing
// changed. A change of one action then leaves every other group, and whatever was made from it
// (its rows, its sortable ids), as it was.
export function keptGrouping<A extends GroupableAction>() {
  let last: CollectionGroup<A>[] = [];
  return (
    actions: readonly A[],
    projects: readonly GroupableProject[],
    collections: readonly GroupableCollection[],
  ): CollectionGroup<A>[] => {
    const before = new Map(last.map((g) => [g.collectionId, g]));
    const next = groupActionsByCollection(actions, projects, collections).map((g) => {
      const old = before.get(g.collectionId);
      if (!old) return g;
      const oldProjects = new Map(old.projects.map((p) => [p.projectId, p]));
      const projects = g.projects.map((p) => {
        const o = oldProjects.get(p.projectId);
        return o &&
          o.projectName === p.projectName &&
          o.projectColor === p.projectColor &&
          o.projectIcon === p.projectIcon &&
          sameItems(o.actions, p.actions)
          ? o
          : p;
      });
      return old.collectionName === g.collectionName && sameItems(old.projects, projects)
        ? old
        : { ...g, projects };
    });
    if (!sameItems(last, next)) last = next;
    return last;
  };
}
