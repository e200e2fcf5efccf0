// The references card of the detail panel: a top-level action lists its own references and
// those of its subtasks (tagged with the subtask); a subtask lists its own, kept in the store.
import { useCallback, useEffect, useState } from "react";
import { toast } from "sonner";
import * as ipc from "@/ipc";
import type { Action, ActionReference, CreateReferenceInput } from "@/ipc";
import { errorMessage } from "@/lib/error_text";
import { selectReferencesLoadingOf, selectReferencesOf, useReferenceStore } from "@/stores";
import { ReferenceView, type ReferenceEntry } from "./reference_view";

export interface AggregatedReferenceListProps {
  action: Action;
  subtasks: readonly Action[];
  onSubtaskClick: (id: number) => void;
}

export function AggregatedReferenceList({ action, subtasks, onSubtaskClick }: AggregatedReferenceListProps) {
  const [entries, setEntries] = useState<ReferenceEntry[]>([]);
  const [loading, setLoading] = useState(true);
  const subtaskKey = subtasks.map((s) => `${s.id}:${s.title}`).join("|");

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const own: ReferenceEntry[] = await ipc.listReferences(action.id);
      for (const sub of subtasks) {
        const refs = await ipc.listReferences(sub.id);
        own.push(...refs.map((r) => ({ ...r, sourceName: sub.title, sourceId: sub.id })));
      }
      setEntries(own);
    } catch (e) {
      console.error("Failed to load references:", e);
    } finally {
      setLoading(false);
    }
    // The subtask list is read through its key, so a new array with the same subtasks loads nothing.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [action.id, subtaskKey]);

  useEffect(() => {
    void load();
  }, [load]);

  return (
    <ReferenceView
      entries={entries}
      loading={loading}
      emptyText="暂无参考资料"
      onOpen={(r) => ipc.openReference(r).catch((e) => console.error("Failed to open reference:", e))}
      onRename={async (r, title) => {
        await ipc.updateReference(r.id, { title });
        await load();
      }}
      onDelete={async (r) => {
        await ipc.deleteReference(r.id);
        await load();
      }}
      onCreate={async (input: CreateReferenceInput) => {
        await ipc.createReference(action.id, input);
        await load();
      }}
      onSourceClick={onSubtaskClick}
    />
  );
}

export function ReferenceList({ actionId }: { actionId: number }) {
  const references = useReferenceStore(selectReferencesOf(actionId));
  const loading = useReferenceStore(selectReferencesLoadingOf(actionId));
  const { fetchReferences, createReference, updateReference, deleteReference, openReference } =
    useReferenceStore();

  useEffect(() => {
    fetchReferences(actionId).catch((e) => console.error("Failed to load references:", e));
  }, [actionId, fetchReferences]);

  const open = (r: ActionReference) =>
    openReference(r).catch((e) => toast.error("打开失败: " + errorMessage(e)));

  return (
    <ReferenceView
      entries={references}
      loading={loading}
      onOpen={open}
      onRename={async (r, title) => void (await updateReference(r.id, { title }))}
      onDelete={(r) => deleteReference(actionId, r.id)}
      onCreate={async (input) => void (await createReference(actionId, input))}
    />
  );
}
