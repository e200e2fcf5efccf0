// The status changes of the rows and the panel: the row's circle, the row menu, the detail panel's
// status bar and the subtask checklists run their status changes (and waiting, blocked and
// deletion) through it, and it decides what each place tells the user (the texts below). What
// the backend changed beside the action (a finished action's reminders) is read again by
// stores/follow.ts, whoever asked for the change.
import { toast } from "sonner";
import type { Status } from "@/lib/status_transitions";
import { useActionStore } from "@/stores";

export interface StatusCommandTexts {
  // The notice once the action waits for someone.
  waiting: string;
  // The notices of a refused change and of a refused deletion.
  failed: (e: unknown) => string;
  deleteFailed: (e: unknown) => string;
}

// A row (its circle and its menu) names what went wrong.
export const ROW_STATUS_TEXTS: StatusCommandTexts = {
  waiting: "已标记为等待",
  failed: (e) => `操作失败: ${String(e)}`,
  deleteFailed: (e) => `删除失败: ${String(e)}`,
};

// The detail panel's status bar says only that it failed.
export const PANEL_STATUS_TEXTS: StatusCommandTexts = {
  waiting: "已标记为等待中",
  failed: () => "操作失败",
  deleteFailed: () => "删除失败",
};

// A subtask's checkbox shows nothing: a refusal leaves the box as it was.
export const QUIET_STATUS_TEXTS = null;

// Changes one action's status and tells what `texts` say: the success text, if any, once it went
// through; the failure text (none with QUIET_STATUS_TEXTS) when refused. Never rejects.
export async function changeStatusTelling(
  actionId: number,
  status: Status,
  texts: StatusCommandTexts | typeof QUIET_STATUS_TEXTS,
  success?: string,
): Promise<void> {
  try {
    await useActionStore.getState().changeStatus(actionId, { status });
  } catch (e) {
    if (texts) toast.error(texts.failed(e));
    return;
  }
  if (success !== undefined) toast.success(success);
}

export interface StatusCommandEvents {
  // A form's submission went through (the form closes).
  onMarked?: () => void;
  onDeleted?: () => void;
}

export function useStatusCommands(
  actionId: number,
  texts: StatusCommandTexts,
  { onMarked, onDeleted }: StatusCommandEvents = {},
) {
  const changeStatus = useActionStore((s) => s.changeStatus);
  const deleteAction = useActionStore((s) => s.deleteAction);

  // Without a success text the change shows itself (the row's circle: the row turns done at once).
  const change = (status: Status, success?: string) => changeStatusTelling(actionId, status, texts, success);

  // The forms' submissions: a failure is shown here and passed on to the form.
  const mark = async (input: Parameters<typeof changeStatus>[1], success: string) => {
    try {
      await changeStatus(actionId, input);
    } catch (e) {
      toast.error(texts.failed(e));
      throw e;
    }
    onMarked?.();
    toast.success(success);
  };
  const markWaiting = (personId: number) =>
    mark({ status: "waiting", waiting_for_person_id: personId }, texts.waiting);
  const markBlocked = () => mark({ status: "blocked" }, "已标记为阻塞");

  const remove = async () => {
    try {
      await deleteAction(actionId);
      toast.success("已删除");
      onDeleted?.();
    } catch (e) {
      toast.error(texts.deleteFailed(e));
    }
  };

  return { change, markWaiting, markBlocked, remove };
}
