// The dated diary of an action, newest first; a parent's log also shows its subtasks' entries.
import { useCallback, useEffect, useMemo, useState } from "react";
import { toast } from "sonner";
import { ImageLightbox } from "@/components/image_lightbox";
import { useImageUrls } from "@/hooks/use_image_urls";
import { aiOptimizeProgress, type ActionProgress } from "@/ipc";
import { errorMessage } from "@/lib/error_text";
import {
  selectAiConfigured,
  selectProgressLoadingOf,
  selectProgressOf,
  selectSubtaskProgressOf,
  useActionStore,
  useAiConfigStore,
  useDayStore,
  useProgressStore,
  useUiStore,
} from "@/stores";
import { ProgressComposer } from "./progress_composer";
import { OwnProgressEntry, SubtaskProgressEntry, type EditState, type ShownEntry } from "./progress_entry";

export interface ProgressLogProps {
  actionId: number;
  actionTitle: string;
  actionNotes: string | null;
  projectName: string | null;
  isParentAction: boolean;
}

const newestFirst = (a: ShownEntry, b: ShownEntry) => {
  const x = a.progress;
  const y = b.progress;
  if (x.occurred_at !== y.occurred_at) return x.occurred_at < y.occurred_at ? 1 : -1;
  return x.created_at < y.created_at ? 1 : x.created_at > y.created_at ? -1 : 0;
};

export function ProgressLog({
  actionId,
  actionTitle,
  actionNotes,
  projectName,
  isParentAction,
}: ProgressLogProps) {
  const own = useProgressStore(selectProgressOf(actionId));
  const loading = useProgressStore(selectProgressLoadingOf(actionId));
  const subtaskEntries = useProgressStore(selectSubtaskProgressOf(actionId));
  const { fetchProgress, fetchSubtaskProgress, updateProgress, deleteProgress } = useProgressStore();
  const stackLength = useUiStore((s) => s.detailNavigationStack.length);
  // The subtasks as they are held: one added, renamed or deleted changes the entries rolled up.
  const subtaskKey = useActionStore((s) =>
    (s.subtasks[actionId] ?? []).map((a) => `${a.id}:${a.title}`).join("|"),
  );
  const navigateToSubtask = useUiStore((s) => s.navigateToSubtask);
  const loadConfig = useAiConfigStore((s) => s.loadConfig);
  const aiConfigured = useAiConfigStore(selectAiConfigured);
  const [edit, setEdit] = useState<EditState | null>(null);
  const [polishingId, setPolishingId] = useState<number | null>(null);
  const [lightbox, setLightbox] = useState<{ urls: string[]; index: number } | null>(null);
  // The entries' 今天 and 昨天 and the composer's date follow the day while the panel stays open.
  useDayStore((s) => s.local);
  const today = useDayStore((s) => s.utc);

  useEffect(() => {
    loadConfig().catch(() => {});
  }, [loadConfig]);
  useEffect(() => {
    fetchProgress(actionId).catch((e) => console.error("Failed to load progress:", e));
    setEdit(null);
  }, [actionId, fetchProgress]);
  useEffect(() => {
    if (isParentAction)
      fetchSubtaskProgress(actionId).catch((e) => console.error("Failed to load subtask progress:", e));
  }, [actionId, isParentAction, stackLength, subtaskKey, fetchSubtaskProgress]);

  const shown = useMemo(() => {
    const list: ShownEntry[] = own.map((progress) => ({ progress, source: "self" }));
    if (!isParentAction || subtaskEntries.length === 0) return list;
    list.push(
      ...subtaskEntries.map((s) => ({
        progress: s.progress,
        source: "subtask" as const,
        sourceId: s.source_action_id,
        sourceTitle: s.source_action_title,
      })),
    );
    return list.sort(newestFirst);
  }, [own, subtaskEntries, isParentAction]);

  const urls = useImageUrls(shown.flatMap((e) => e.progress.images.map((i) => i.file_name)));
  const openImages = (entry: ActionProgress, index: number) =>
    setLightbox({ urls: entry.images.map((i) => urls[i.file_name] ?? ""), index });

  // The contents of the own entries, oldest first, leaving out `except`.
  const history = useCallback(
    (except?: number) =>
      own
        .filter((p) => p.id !== except)
        .map((p) => p.content)
        .reverse(),
    [own],
  );

  const save = async (e: EditState) => {
    try {
      await updateProgress(actionId, e.id, { content: e.text.trim(), occurred_at: e.date });
      setEdit(null);
      return true;
    } catch (err) {
      toast.error("保存失败: " + errorMessage(err));
      return false;
    }
  };

  const remove = (id: number) =>
    deleteProgress(actionId, id).catch((err) => toast.error("删除失败: " + errorMessage(err)));

  const polish = async (entry: ActionProgress) => {
    if (polishingId !== null) return;
    setPolishingId(entry.id);
    try {
      const reply = await aiOptimizeProgress({
        content: entry.content,
        actionTitle: actionTitle || "",
        actionNotes,
        projectName,
        history: history(entry.id),
      });
      setEdit({ id: entry.id, text: reply, date: entry.occurred_at });
    } catch (err) {
      toast.error("AI 优化失败: " + errorMessage(err));
    } finally {
      setPolishingId(null);
    }
  };

  return (
    <div className="space-y-3">
      <ProgressComposer
        actionId={actionId}
        actionTitle={actionTitle}
        actionNotes={actionNotes}
        projectName={projectName}
        history={() => history()}
        today={today}
        aiConfigured={aiConfigured}
      />
      {loading ? (
        <p className="text-sm text-stone-400">加载中...</p>
      ) : (
        shown.length > 0 && (
          <ul aria-label="进度列表" className="space-y-1">
            {shown.map((s) =>
              s.source === "self" ? (
                <OwnProgressEntry
                  key={`self-${s.progress.id}`}
                  entry={s.progress}
                  urls={urls}
                  edit={edit?.id === s.progress.id ? edit : null}
                  aiConfigured={aiConfigured}
                  polishingId={polishingId}
                  onEdit={setEdit}
                  onSave={save}
                  onDelete={() => void remove(s.progress.id)}
                  onPolish={() => void polish(s.progress)}
                  onOpenImage={(i) => openImages(s.progress, i)}
                />
              ) : (
                <SubtaskProgressEntry
                  key={`subtask-${s.progress.id}`}
                  shown={s}
                  urls={urls}
                  onOpenSubtask={navigateToSubtask}
                  onOpenImage={(i) => openImages(s.progress, i)}
                />
              ),
            )}
          </ul>
        )
      )}
      <ImageLightbox
        open={lightbox !== null}
        index={lightbox?.index ?? 0}
        urls={lightbox?.urls ?? []}
        onClose={() => setLightbox(null)}
      />
    </div>
  );
}
