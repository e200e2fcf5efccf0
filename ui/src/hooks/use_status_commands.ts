// The status commands an action's row menu and the detail panel's status bar both run: a plain
// status change, waiting for someone, blocked, and deletion. Each place keeps its own texts.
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

  const change = async (status: Status, success: string) => {
    try {
      await changeStatus(actionId, { status });
      toast.success(success);
    } catch (e) {
      toast.error(texts.failed(e));
    }
  };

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
