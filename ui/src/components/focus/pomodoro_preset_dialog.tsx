// The pomodoro lengths on offer, and the dialog that picks one.
import { Timer } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent } from "@/components/ui/dialog";

export interface PomodoroPreset {
  value: string;
  label: string;
  description: string;
}

export const POMODORO_PRESETS: readonly PomodoroPreset[] = [
  { value: "25/5", label: "25 / 5", description: "25 分钟工作，5 分钟休息" },
  { value: "45/10", label: "45 / 10", description: "45 分钟工作，10 分钟休息" },
  { value: "50/10", label: "50 / 10", description: "50 分钟工作，10 分钟休息" },
];

export function PomodoroPresetDialog({
  onSelect,
  onCancel,
}: {
  onSelect: (preset: string) => void;
  onCancel: () => void;
}) {
  return (
    <Dialog open onOpenChange={(open) => !open && onCancel()}>
      <DialogContent
        className="max-w-sm"
        closeButton={false}
        title={
          <span className="inline-flex items-center gap-2">
            <Timer className="size-5 text-amber-500" aria-hidden />
            选择番茄时长
          </span>
        }
      >
        <div className="mt-4 space-y-2">
          {POMODORO_PRESETS.map((p) => (
            <Button
              key={p.value}
              variant="card"
              onClick={() => onSelect(p.value)}
              className="flex w-full flex-col items-stretch rounded-lg px-4 py-3 text-left"
            >
              <span className="block text-lg font-bold text-stone-800">{p.label}</span>
              <span className="block text-xs text-stone-500">{p.description}</span>
            </Button>
          ))}
        </div>
        <Button className="mt-4 w-full justify-center" onClick={onCancel}>
          取消
        </Button>
      </DialogContent>
    </Dialog>
  );
}
