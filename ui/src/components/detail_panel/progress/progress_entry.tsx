// One entry of the progress log: the action's own (editable, deletable, polishable) or one of a
// subtask's (read only; a click shows the subtask).
import { useState } from "react";
import { Trash2 } from "lucide-react";
import { DatePicker } from "@/components/date_picker";
import { ImageTile } from "@/components/image_tile";
import { Button } from "@/components/ui/button";
import { IconButton } from "@/components/ui/icon_button";
import type { ActionProgress } from "@/ipc";
import { todayUtc } from "@/lib/dates";
import { progressDayText } from "@/lib/relative_days";
import { AiButton } from "../ai_suggestion";

export interface ShownEntry {
  progress: ActionProgress;
  source: "self" | "subtask";
  sourceId?: number;
  sourceTitle?: string;
}

export interface EditState {
  id: number;
  text: string;
  date: string;
}

function Thumbnails({
  entry,
  urls,
  onOpen,
}: {
  entry: ActionProgress;
  urls: Record<string, string>;
  onOpen: (index: number) => void;
}) {
  if (entry.images.length === 0) return null;
  return (
    <ul className="mt-2 flex flex-wrap gap-2">
      {entry.images.map((img, i) => (
        <li key={img.id}>
          <ImageTile url={urls[img.file_name]} name={img.original_name} onOpen={() => onOpen(i)} />
        </li>
      ))}
    </ul>
  );
}

export interface OwnEntryProps {
  entry: ActionProgress;
  urls: Record<string, string>;
  edit: EditState | null;
  aiConfigured: boolean;
  polishingId: number | null;
  onEdit: (edit: EditState | null) => void;
  onSave: (edit: EditState) => Promise<boolean>;
  onDelete: () => void;
  onPolish: () => void;
  onOpenImage: (index: number) => void;
}

export function OwnProgressEntry(props: OwnEntryProps) {
  const { entry, edit } = props;
  const [saving, setSaving] = useState(false);
  const day = progressDayText(entry.occurred_at);

  if (edit) {
    const save = async () => {
      setSaving(true);
      try {
        await props.onSave(edit);
      } finally {
        setSaving(false);
      }
    };
    return (
      <li
        aria-label={`进度 ${entry.occurred_at}`}
        className="space-y-2 rounded-lg border border-amber-200 bg-amber-50/40 p-2"
      >
        <div className="flex items-center gap-2 text-xs text-stone-500">
          <span>发生日期:</span>
          <DatePicker
            compact
            aria-label="发生日期"
            value={edit.date}
            onChange={(d) => props.onEdit({ ...edit, date: d ?? todayUtc() })}
          />
        </div>
        <textarea
          autoFocus
          rows={3}
          aria-label="编辑进度"
          value={edit.text}
          onChange={(e) => props.onEdit({ ...edit, text: e.target.value })}
          className="w-full resize-y rounded-md border border-stone-200 bg-white p-2 text-sm focus:border-amber-400 focus:ring-2 focus:ring-amber-200 focus:outline-none"
        />
        <Thumbnails entry={entry} urls={props.urls} onOpen={props.onOpenImage} />
        <div className="flex justify-end gap-2">
          <Button size="sm" variant="secondary" onClick={() => props.onEdit(null)}>
            取消
          </Button>
          <Button size="sm" variant="primary" disabled={saving} onClick={() => void save()}>
            保存
          </Button>
        </div>
      </li>
    );
  }

  return (
    <li aria-label={`进度 ${entry.occurred_at}`} className="group rounded-lg px-2 py-1.5 hover:bg-stone-50">
      <div className="flex items-center gap-2">
        <span title={entry.occurred_at} className="text-xs font-medium text-stone-500">
          {day}
        </span>
        <span className="flex-1" />
        <span className="flex opacity-0 group-focus-within:opacity-100 group-hover:opacity-100">
          <AiButton
            label="AI 润色"
            configured={props.aiConfigured}
            busy={props.polishingId === entry.id}
            disabled={props.polishingId !== null}
            onClick={props.onPolish}
          />
          <IconButton
            label="删除进度"
            className="size-6 hover:text-red-600"
            icon={<Trash2 className="size-3.5" aria-hidden />}
            onClick={props.onDelete}
          />
        </span>
      </div>
      <p
        role="button"
        tabIndex={0}
        onClick={() => props.onEdit({ id: entry.id, text: entry.content, date: entry.occurred_at })}
        onKeyDown={(e) =>
          e.key === "Enter" && props.onEdit({ id: entry.id, text: entry.content, date: entry.occurred_at })
        }
        className="mt-0.5 cursor-text text-sm whitespace-pre-wrap text-stone-700"
      >
        {entry.content || <span className="text-stone-400">（无文字）</span>}
      </p>
      <Thumbnails entry={entry} urls={props.urls} onOpen={props.onOpenImage} />
    </li>
  );
}

export function SubtaskProgressEntry({
  shown,
  urls,
  onOpenSubtask,
  onOpenImage,
}: {
  shown: ShownEntry;
  urls: Record<string, string>;
  onOpenSubtask: (id: number) => void;
  onOpenImage: (index: number) => void;
}) {
  const entry = shown.progress;
  return (
    <li
      aria-label={`进度 ${entry.occurred_at} ${shown.sourceTitle}`}
      onClick={() => onOpenSubtask(shown.sourceId!)}
      className="cursor-pointer rounded-lg border border-stone-100 bg-stone-50/60 px-2 py-1.5 hover:border-amber-200"
    >
      <div className="flex items-center gap-2 text-xs">
        <span className="max-w-[60%] truncate rounded bg-stone-200/70 px-1.5 py-0.5 text-stone-600">
          {shown.sourceTitle}
        </span>
        <span title={entry.occurred_at} className="font-medium text-stone-500">
          {progressDayText(entry.occurred_at)}
        </span>
      </div>
      <p className="mt-0.5 text-sm whitespace-pre-wrap text-stone-700">{entry.content}</p>
      <Thumbnails entry={entry} urls={urls} onOpen={onOpenImage} />
    </li>
  );
}
