// What blocks the action: records a blocker, then lets the caller change the status.
import { useId, useRef, useState } from "react";
import { toast } from "sonner";
import { Select, type SelectOption } from "@/components/select";
import { Button } from "@/components/ui/button";
import { Input, Textarea } from "@/components/ui/input";
import { BLOCKER_TYPE_ORDER } from "@/lib/blocked_groups";
import {
  AnalyticsEvent,
  type BlockerType,
  type CreateBlockerInput,
  createBlocker,
  recordAnalyticsEvent,
  updateBlocker,
} from "@/ipc";

// The form's own wording of each type (the Blocked page's headings are shorter).
const BLOCKER_TYPE_TEXTS: Record<BlockerType, { label: string; description: string }> = {
  external: { label: "外部因素", description: "等待外部的东西" },
  time: { label: "时间相关", description: "需要等到某个日期" },
  resource: { label: "资源不足", description: "缺少工具或权限" },
  decision: { label: "等待决策", description: "需要先做一个决定" },
  action: { label: "依赖其他任务", description: "依赖另一个行动" },
};

export const BLOCKER_TYPE_OPTIONS: readonly SelectOption<BlockerType>[] = BLOCKER_TYPE_ORDER.map((value) => ({
  value,
  ...BLOCKER_TYPE_TEXTS[value],
}));

export interface BlockerFormProps {
  actionId: number;
  // Awaited after the blocker exists; expected to change the action's status.
  onSubmit: () => Promise<void>;
  onCancel: () => void;
}

export function BlockerForm({ actionId, onSubmit, onCancel }: BlockerFormProps) {
  const [type, setType] = useState<BlockerType>("external");
  const [description, setDescription] = useState("");
  const [date, setDate] = useState("");
  const [saving, setSaving] = useState(false);
  // The blocker this form created, when the status change after it failed: a second press then
  // brings that blocker up to date instead of recording a second one.
  const created = useRef<{ id: number; actionId: number } | null>(null);
  const ids = useId();

  const submit = async () => {
    const trimmed = description.trim();
    if (!trimmed) {
      toast.error("请描述阻塞原因");
      return;
    }
    setSaving(true);
    try {
      const fields = { blocker_type: type, description: trimmed, expected_resolve_date: date || undefined };
      if (created.current && created.current.actionId === actionId) {
        await updateBlocker(created.current.id, fields);
      } else {
        const input: CreateBlockerInput = { action_id: actionId, blocker_type: type, description: trimmed };
        if (date) input.expected_resolve_date = date;
        const blocker = await createBlocker(input);
        created.current = { id: blocker.id, actionId };
        recordAnalyticsEvent(AnalyticsEvent.BLOCKER_CREATED);
      }
      await onSubmit();
      created.current = null;
    } catch (e) {
      toast.error(`创建阻塞失败: ${String(e)}`);
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className="space-y-3">
      <h3 className="text-sm font-medium text-stone-800">什么阻塞了这个？</h3>
      <div className="space-y-1">
        <span id={`${ids}-type`} className="text-xs font-medium text-stone-500">
          类型
        </span>
        <Select
          variant="danger"
          value={type}
          onChange={setType}
          options={BLOCKER_TYPE_OPTIONS}
          aria-label="类型"
        />
      </div>
      <div className="space-y-1">
        <label htmlFor={`${ids}-desc`} className="text-xs font-medium text-stone-500">
          描述
        </label>
        <Textarea
          id={`${ids}-desc`}
          rows={2}
          value={description}
          placeholder="描述是什么阻塞了你..."
          onChange={(e) => setDescription(e.target.value)}
        />
      </div>
      <div className="space-y-1">
        <label htmlFor={`${ids}-date`} className="text-xs font-medium text-stone-500">
          预期解决日期<span className="font-normal text-stone-400">（可选）</span>
        </label>
        <Input id={`${ids}-date`} type="date" value={date} onChange={(e) => setDate(e.target.value)} />
      </div>
      <div className="flex justify-end gap-2">
        <Button variant="ghost" onClick={onCancel} disabled={saving}>
          取消
        </Button>
        <Button variant="danger" onClick={() => void submit()} disabled={saving}>
          {saving ? "保存中..." : "标记为阻塞"}
        </Button>
      </div>
    </div>
  );
}
