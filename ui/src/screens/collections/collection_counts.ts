// The numbers the collections page derives from the stores. The Inbox project (id 1) belongs to
// no collection screen.
import type { Action, Project } from "@/ipc";
import { listedProjects } from "@/stores";

export function projectCountOf(projects: readonly Project[], collectionId: number): number {
  return listedProjects(projects).filter((p) => p.collection_id === collectionId).length;
}

export function projectsOf(projects: readonly Project[], collectionId: number): Project[] {
  return listedProjects(projects).filter((p) => p.collection_id === collectionId);
}

// Projects without collection that are not archived.
export function addableProjects(projects: readonly Project[]): Project[] {
  return listedProjects(projects).filter((p) => !p.collection_id && p.status !== "archived");
}

export function openActionCount(actions: readonly Action[], projectId: number): number {
  return actions.filter((a) => a.project_id === projectId && a.status !== "done" && a.status !== "dropped")
    .length;
}

export const PROJECT_STATUS_LABELS: Record<string, string> = {
  pending: "未开始",
  active: "进行中",
  on_hold: "暂缓",
  completed: "已完成",
  archived: "已归档",
};

export const projectStatusLabel = (status: string) => PROJECT_STATUS_LABELS[status] ?? status;

// The action numbers of the statistics line, in order; dropped actions are not shown.
export const STAT_ENTRIES = [
  { key: "ready", label: "可行动", dot: "bg-green-500" },
  { key: "doing", label: "进行中", dot: "bg-blue-500" },
  { key: "waiting", label: "等待中", dot: "bg-yellow-500" },
  { key: "blocked", label: "已阻塞", dot: "bg-red-500" },
  { key: "inbox", label: "收件箱", dot: "bg-stone-400" },
  { key: "done", label: "已完成", dot: "bg-stone-300" },
] as const;
