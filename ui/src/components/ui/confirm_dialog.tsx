// A question before an action that cannot be undone: cancel, or go ahead.
import type { ReactNode } from "react";
import { Button } from "./button";
import { Dialog, DialogContent } from "./dialog";

export function ConfirmDialog({
  open,
  icon,
  title,
  text,
  confirm,
  danger = false,
  className,
  onCancel,
  onConfirm,
}: {
  open: boolean;
  icon?: ReactNode;
  title: string;
  text: string;
  // The label of the button that goes ahead.
  confirm: string;
  danger?: boolean;
  className?: string;
  onCancel(): void;
  onConfirm(): void;
}) {
  return (
    <Dialog open={open} onOpenChange={(next) => !next && onCancel()}>
      <DialogContent
        className={className}
        title={
          <span className="flex items-center gap-2">
            {icon}
            {title}
          </span>
        }
        description={text}
        closeButton={false}
      >
        <div className="mt-5 flex justify-end gap-2">
          <Button onClick={onCancel}>取消</Button>
          <Button variant={danger ? "danger" : "primary"} onClick={onConfirm}>
            {confirm}
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}
