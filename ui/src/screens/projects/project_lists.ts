// What the Projects page derives from the stores: task counts per project, the lists of its three
// views, and the numbers of a project's detail.
import { type Action, type ActionStatus, type Collection, type Project, type ProjectStatus } from "@/ipc";

import { listedProjects } from "@/stores";
const isOpen = (a: Pick<Action, "status">) => a.status !== "done" && a.status !== "dropped";

export interface ProjectTaskCount {
  total: number;
  ready: number;
  doing: number;
}
export const NO_TASKS: ProjectTaskCount = Object.freeze({ total: 0, ready: 0, doing: 0 });

// The open actions of each project, with how many of them are ready and doing.
export function projectTaskCounts(actions: readonly Action[]): Map<number, ProjectTaskCount> {
  const counts = new Map<number, ProjectTaskCount>();
  for (const a of actions) {
    if (a.project_id === null || !isOpen(a)) continue;
    const c = counts.get(a.project_id) ?? { total: 0, ready: 0, doing: 0 };
    c.total += 1;
    if (a.status === "ready") c.ready += 1;
    if (a.status === "doing") c.doing += 1;
    counts.set(a.project_id, c);
  }
  return counts;
}

export const openCount = (actions: readonly Action[]) => actions.filter(isOpen).length;

export const PROJECT_STATUS_LABEL: Record<ProjectStatus, string> = {
  pending: "未开始",
  active: "进行中",
  on_hold: "暂缓",
  completed: "已完成",
  archived: "已归档",
};

// The order of the list: active first, then pending and on hold; completed and archived only
// when they are shown. The Inbox project is never listed.
const LIST_ORDER: readonly ProjectStatus[] = ["active", "pending", "on_hold"];
const DONE_ORDER: readonly ProjectStatus[] = ["completed", "archived"];

export function listedStatuses(showCompleted: boolean): readonly ProjectStatus[] {
  return showCompleted ? [...LIST_ORDER, ...DONE_ORDER] : LIST_ORDER;
}

export interface ProjectSection {
  key: string;
  heading: string;
  color?: string | null;
  projects: Project[];
}

// The grouped view: one section per listed status that has projects, each in store order.
export function statusSections(projects: readonly Project[], showCompleted: boolean): ProjectSection[] {
  return listedStatuses(showCompleted).flatMap((status) => {
    const list = listedProjects(projects).filter((p) => p.status === status);
    return list.length ? [{ key: status, heading: PROJECT_STATUS_LABEL[status], projects: list }] : [];
  });
}

export function flatList(projects: readonly Project[], showCompleted: boolean): Project[] {
  return statusSections(projects, showCompleted).flatMap((s) => s.projects);
}

// The collection view: the flat list split by collection in collection order, then the ungrouped.
export function collectionSections(
  flat: readonly Project[],
  collections: readonly Collection[],
): ProjectSection[] {
  const sections: ProjectSection[] = collections.flatMap((c) => {
    const list = flat.filter((p) => p.collection_id === c.id);
    return list.length ? [{ key: `c${c.id}`, heading: c.name, color: c.color, projects: list }] : [];
  });
  const loose = flat.filter((p) => p.collection_id == null);
  if (loose.length) sections.push({ key: "ungrouped", heading: "未分组", projects: loose });
  return sections;
}

export const completedOrArchivedCount = (projects: readonly Project[]) =>
  listedProjects(projects).filter((p) => p.status === "completed" || p.status === "archived").length;

export interface ProjectNumbers {
  total: number;
  done: number;
  progress: number;
  ready: number;
  doing: number;
  waiting: number;
  blocked: number;
}

// Every action counts in the total, dropped ones included; progress rounds a half up.
export function projectNumbers(actions: readonly Action[]): ProjectNumbers {
  const n = (s: ActionStatus) => actions.filter((a) => a.status === s).length;
  const total = actions.length;
  const done = n("done");
  return {
    total,
    done,
    progress: total === 0 ? 0 : Math.round((done / total) * 100),
    ready: n("ready"),
    doing: n("doing"),
    waiting: n("waiting"),
    blocked: n("blocked"),
  };
}

export interface ActionSection {
  status: ActionStatus;
  label: string;
  // Tailwind colour of the heading.
  color: string;
  actions: Action[];
}

const SECTIONS: readonly Omit<ActionSection, "actions">[] = [
  { status: "ready", label: "可行动", color: "text-green-600" },
  { status: "doing", label: "进行中", color: "text-blue-600" },
  { status: "waiting", label: "等待中", color: "text-yellow-600" },
  { status: "blocked", label: "已阻塞", color: "text-red-600" },
  { status: "inbox", label: "收件箱", color: "text-stone-500" },
  { status: "done", label: "已完成", color: "text-stone-400" },
];
export const INITIALLY_OPEN: ReadonlySet<ActionStatus> = new Set(["ready", "doing", "waiting", "blocked"]);

// The sections that have actions, in fixed order; dropped actions are in none.
export function actionSections(actions: readonly Action[]): ActionSection[] {
  return SECTIONS.flatMap((s) => {
    const list = actions.filter((a) => a.status === s.status);
    return list.length ? [{ ...s, actions: list }] : [];
  });
}
