// The foot of the detail panel: the status's primary transition, the further ones in a menu, the
// waiting and blocker forms in place, and the delete confirmation.
import { useState } from "react";
import { ChevronDown, Trash2 } from "lucide-react";
import { Button } from "@/components/ui/button";
import { OPENS, openerName } from "@/components/ui/opener";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "@/components/ui/dropdown_menu";
import type { Action } from "@/ipc";
import { PANEL_STATUS_TEXTS, useStatusCommands } from "@/hooks/use_status_commands";
import { STATUS_BAR_TOAST, primaryStatusAction, statusTransitions } from "@/lib/status_transitions";
import { BlockerForm } from "./blocker_form";
import { WaitingForForm } from "./waiting_for_form";

export interface DetailStatusBarProps {
  action: Action;
  onClose: () => void;
}

// Its open form or confirmation belongs to the action it was opened for: showing another action
// starts the bar afresh, so a confirmation can never act on an action it was not asked for.
export function DetailStatusBar({ action, onClose }: DetailStatusBarProps) {
  return <StatusBarOf key={action.id} action={action} onClose={onClose} />;
}

function StatusBarOf({ action, onClose }: DetailStatusBarProps) {
  const [form, setForm] = useState<"none" | "waiting" | "blocker">("none");
  const [confirming, setConfirming] = useState(false);
  const { change, markWaiting, markBlocked, remove } = useStatusCommands(action.id, PANEL_STATUS_TEXTS, {
    onMarked: () => setForm("none"),
    onDeleted: onClose,
  });

  const frame = "border-t border-stone-200 bg-stone-50/80 px-4 py-3";

  if (form === "waiting")
    return (
      <div className={frame}>
        <WaitingForForm onSubmit={markWaiting} onCancel={() => setForm("none")} />
      </div>
    );
  if (form === "blocker")
    return (
      <div className={frame}>
        <BlockerForm actionId={action.id} onSubmit={markBlocked} onCancel={() => setForm("none")} />
      </div>
    );
  if (confirming)
    return (
      <div className={frame} role="alertdialog" aria-label="确认删除">
        <p className="text-sm text-stone-700">确定要删除这个任务吗？此操作不可撤销。</p>
        <div className="mt-2 flex justify-end gap-2">
          <Button variant="ghost" size="sm" onClick={() => setConfirming(false)}>
            取消
          </Button>
          <Button variant="danger" size="sm" onClick={() => void remove()}>
            确认删除
          </Button>
        </div>
      </div>
    );

  const primary = primaryStatusAction(action.status);
  return (
    <div className={`${frame} flex items-center gap-2`}>
      <Button variant="primary" onClick={() => void change(primary.target, primary.toast)}>
        {primary.label}
      </Button>
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button variant="secondary" aria-label={openerName(`更多操作：${action.title}`, OPENS.statuses)}>
            更多操作 <ChevronDown className="size-4" aria-hidden />
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="start" side="top">
          {statusTransitions(action.status).map((t) => (
            <DropdownMenuItem
              key={t.label}
              onSelect={() => {
                if (t.kind === "status") void change(t.target, STATUS_BAR_TOAST);
                else setForm(t.kind);
              }}
            >
              {t.label}
            </DropdownMenuItem>
          ))}
          <DropdownMenuSeparator />
          <DropdownMenuItem
            className="text-red-600 data-[highlighted]:bg-red-50"
            onSelect={() => setConfirming(true)}
          >
            <Trash2 className="size-4" aria-hidden />
            删除
          </DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
    </div>
  );
}
