// The two small badges of a row: the age of the latest progress entry, and the subtask counts.
import { useEffect } from "react";
import { rowIcons } from "@/components/row_icons";
import { GlyphIcon } from "@/components/ui/glyph_icon";
import { Tooltip } from "@/components/ui/tooltip";
import { progressAgeText } from "@/lib/action_labels";
import { parseBackendTime } from "@/lib/dates";
import { useActionStore, useDayStore, useProgressStore } from "@/stores";

export function LatestProgressBadge({ actionId }: { actionId: number }) {
  const latest = useProgressStore((s) => s.latestProgress[actionId]);
  const fetchLatest = useProgressStore((s) => s.fetchLatestProgress);
  // The age, read again at every minute of the day clock: the row is drawn again only when its
  // text changes (a row without progress, never). The stored time is UTC; the age is counted
  // from that moment.
  const createdAt = latest?.created_at;
  const age = useDayStore(() => {
    const created = createdAt ? parseBackendTime(createdAt) : null;
    return created ? progressAgeText(created, new Date()) : null;
  });

  // Asked once per action: later changes come through the store's own operations. A windowed
  // list mounts a row again each time it scrolls into view.
  useEffect(() => {
    if (useProgressStore.getState().latestProgress[actionId] === undefined)
      fetchLatest(actionId).catch(() => {});
  }, [actionId, fetchLatest]);

  if (!latest || age === null) return null;
  return (
    <Tooltip content={latest.content}>
      <span className="inline-flex items-center gap-1 text-xs text-stone-400">
        <GlyphIcon glyph={rowIcons.clock} size={12} />
        {age}
      </span>
    </Tooltip>
  );
}

export function SubtaskCountBadge({ parentId, compact = false }: { parentId: number; compact?: boolean }) {
  const count = useActionStore((s) => s.subtaskCounts[parentId]);
  const fetchCount = useActionStore((s) => s.fetchSubtaskCount);

  useEffect(() => {
    if (useActionStore.getState().subtaskCounts[parentId] === undefined) fetchCount(parentId).catch(() => {});
  }, [parentId, fetchCount]);

  if (!count || count.total === 0) return null;
  const text = `${count.done}/${count.total}`;
  if (compact)
    return (
      <span
        className="inline-flex shrink-0 items-center gap-1 text-xs text-stone-400"
        aria-label={`子任务 ${text}`}
      >
        <GlyphIcon glyph={rowIcons.listChecks} size={14} />
        {text}
      </span>
    );
  const percent = Math.round((count.done / count.total) * 100);
  return (
    <span className="inline-flex items-center gap-2 text-xs text-stone-500" aria-label={`子任务 ${text}`}>
      <span className="h-1.5 w-16 overflow-hidden rounded-full bg-stone-200">
        <span className="block h-full rounded-full bg-green-500" style={{ width: `${percent}%` }} />
      </span>
      {text}
    </span>
  );
}
