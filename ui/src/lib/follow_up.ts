// The daily follow-up reminder: top-level actions that wait for someone and are due.

interface FollowUpFields {
  status: string;
  due_date: string | null;
}

// Waiting actions with a due date not after today (dates compare as text).
export function dueFollowUps<A extends FollowUpFields>(actions: readonly A[], today: string): A[] {
  return actions.filter((a) => a.status === "waiting" && !!a.due_date && a.due_date <= today);
}

export function followUpNotification(count: number): { title: string; body: string } {
  return { title: "该跟进了", body: `你有 ${count} 个任务需要跟进` };
}
