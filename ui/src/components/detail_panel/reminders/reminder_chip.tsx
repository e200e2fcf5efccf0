// One active reminder: its time and rule, its custom text (editable in place), a delete button.
import { useState } from "react";
import { Bell, Check, Pencil, Trash2, X } from "lucide-react";
import { IconButton } from "@/components/ui/icon_button";
import { reminderTimeText, repeatRuleText } from "@/lib/reminder_rules";
import { useDayStore } from "@/stores";

export interface ReminderChipProps {
  remindAt: string;
  repeatRule: string | null;
  customTitle: string | null;
  onDelete: () => Promise<void>;
  onUpdateTitle: (text: string) => Promise<void>;
}

export function ReminderChip({
  remindAt,
  repeatRule,
  customTitle,
  onDelete,
  onUpdateTitle,
}: ReminderChipProps) {
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState("");
  const [saving, setSaving] = useState(false);
  // Drawn again when the day changes: 明天 turns into 今天 while the panel stays open.
  useDayStore((s) => s.local);
  const rule = repeatRuleText(repeatRule);
  const line = rule ? `${reminderTimeText(remindAt)} · ${rule}` : reminderTimeText(remindAt);

  const save = async () => {
    setSaving(true);
    try {
      await onUpdateTitle(text.trim());
      setEditing(false);
    } catch (e) {
      console.error("Failed to update reminder title:", e);
    } finally {
      setSaving(false);
    }
  };

  if (editing)
    return (
      <li className="flex items-center gap-1 rounded-lg border border-amber-300 bg-white px-2 py-1">
        <input
          autoFocus
          aria-label="提醒内容"
          value={text}
          disabled={saving}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              void save();
            } else if (e.key === "Escape") {
              // Only the edit is cancelled: the panel around it stays open.
              e.preventDefault();
              setEditing(false);
            }
          }}
          placeholder="自定义提醒内容（留空使用行动标题）"
          className="h-7 min-w-0 flex-1 text-sm focus:outline-none"
        />
        <IconButton
          label="保存"
          className="size-6 text-green-600"
          icon={<Check className="size-3.5" />}
          onClick={() => void save()}
        />
        <IconButton
          label="取消"
          className="size-6"
          icon={<X className="size-3.5" />}
          onClick={() => setEditing(false)}
        />
      </li>
    );

  return (
    <li
      aria-label={`提醒 ${line}`}
      className="group flex items-center gap-2 rounded-lg border border-amber-200 bg-amber-50 px-2 py-1.5"
    >
      <Bell className="size-4 shrink-0 text-amber-500" aria-hidden />
      <div className="min-w-0 flex-1">
        {customTitle ? (
          <>
            <p className="truncate text-sm text-stone-800">{customTitle}</p>
            <p className="text-xs text-stone-500">{line}</p>
          </>
        ) : (
          <p className="text-sm text-stone-800">{line}</p>
        )}
      </div>
      <span className="flex opacity-0 group-focus-within:opacity-100 group-hover:opacity-100">
        <IconButton
          label="编辑提醒"
          className="size-6"
          icon={<Pencil className="size-3.5" aria-hidden />}
          onClick={() => {
            setText(customTitle ?? "");
            setEditing(true);
          }}
        />
        <IconButton
          label="删除提醒"
          className="size-6 hover:text-red-600"
          icon={<Trash2 className="size-3.5" aria-hidden />}
          onClick={() => onDelete().catch((e) => console.error("Failed to delete reminder:", e))}
        />
      </span>
    </li>
  );
}
