// The named transitions between action statuses, shared by the row menu and the detail panel's
// status bar. Pure data; the components carry them out.
import type { ActionStatus } from "@/ipc/enumerations";

export type Status = ActionStatus;

export interface PrimaryTransition {
  label: string;
  target: Status;
  toast: string;
}

// The first choice for each status.
export function primaryStatusAction(status: Status): PrimaryTransition {
  switch (status) {
    case "inbox":
      return { label: "标记可行动", target: "ready", toast: "已标记为可行动" };
    case "ready":
      return { label: "开始执行", target: "doing", toast: "开始执行" };
    case "doing":
      return { label: "标记完成", target: "done", toast: "已完成" };
    case "blocked":
    case "waiting":
      return { label: "恢复可行动", target: "ready", toast: "已恢复为可行动" };
    case "done":
    case "dropped":
      return { label: "重新打开", target: "ready", toast: "已重新打开" };
  }
}

// An entry either changes the status at once or opens one of the two forms first.
export type Transition =
  | { kind: "status"; label: string; target: Status; toast: string }
  | { kind: "waiting"; label: string }
  | { kind: "blocker"; label: string };

const markDone = { kind: "status", label: "标记完成", target: "done", toast: "已标记完成" } as const;
const pause = { kind: "status", label: "暂停", target: "ready", toast: "已暂停" } as const;
const waitFor = { kind: "waiting", label: "标记等待某人" } as const;
const block = { kind: "blocker", label: "标记为阻塞" } as const;
const toInbox = { kind: "status", label: "退回收件箱", target: "inbox", toast: "已退回收件箱" } as const;
const drop = { kind: "status", label: "放弃", target: "dropped", toast: "已放弃" } as const;

// The further entries of a status, in menu order: the same for the row menu and the status bar's
// dropdown (whose plain entries toast "状态已更新" instead of their own text).
export function statusTransitions(status: Status): Transition[] {
  const out: Transition[] = [];
  if (status === "ready" || status === "blocked" || status === "waiting") out.push(markDone);
  if (status === "doing") out.push(pause);
  if (status === "inbox" || status === "ready" || status === "doing" || status === "blocked")
    out.push(waitFor);
  if (status === "inbox" || status === "ready" || status === "doing" || status === "waiting") out.push(block);
  if (status !== "inbox") out.push(toInbox);
  if (status === "inbox" || status === "ready" || status === "blocked" || status === "waiting")
    out.push(drop);
  return out;
}

export const STATUS_BAR_TOAST = "状态已更新";
