// Adds actions to the focus session: a flat, searchable list of the actionable actions.
import { memo, useMemo, useState } from "react";
import { Folder, Plus } from "lucide-react";
import { Button, Dialog, DialogContent } from "@/components/ui";
import { sameProps, VirtualList, type VirtualRowProps } from "@/components/virtual_list";
import type { Action, Project } from "@/ipc";
import type { ActionWithSubtasks } from "@/stores";
import { cn } from "@/lib/cn";
import { selectActionableWithSubtasks, useActionStore, useProjectStore, useUiStore } from "@/stores";
import { PickerSearch, PickerSubtasks, PickerHint } from "@/components/focus";
import { addToSession, sessionCandidates } from "./session";

const STATUS_PILL: Record<string, { label: string; className: string }> = {
  doing: { label: "进行中", className: "bg-green-100 text-green-700" },
  waiting: { label: "等待中", className: "bg-yellow-100 text-yellow-700" },
};
const READY_PILL = { label: "可行动", className: "bg-stone-100 text-stone-600" };

export function SessionActionPicker({ onClose }: { onClose: () => void }) {
  const entries = useActionStore(selectActionableWithSubtasks);
  const sessionIds = useUiStore((s) => s.sessionActionIds);
  const projects = useProjectStore((s) => s.projects);
  const [search, setSearch] = useState("");
  const candidates = useMemo(
    () => sessionCandidates(entries, sessionIds, search),
    [entries, sessionIds, search],
  );

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-w-md" title="添加 Action" titleAside={<PickerHint />}>
        <PickerSearch value={search} onChange={setSearch} />
        <div className="mt-3 max-h-[50vh] overflow-y-auto pr-1">
          {candidates.length === 0 ? (
            <ul aria-label="可添加的 Action">
              <li className="py-8 text-center text-sm text-stone-400">没有可添加的 Action</li>
            </ul>
          ) : (
            <VirtualList
              as="ul"
              aria-label="可添加的 Action"
              rows={candidates}
              rowKey={candidateKey}
              estimateSize={() => 44}
              renderRow={(entry, props) => (
                <Candidate entry={entry} projects={projects} onAdd={add} rowProps={props} />
              )}
            />
          )}
        </div>
        <div className="mt-4 flex justify-end">
          <Button variant="primary" onClick={onClose}>
            完成
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}

// A failed status change adds nothing and shows nothing.
const add = (a: Action) =>
  void addToSession(a).catch((e) => console.error("Failed to add a session action:", e));

const candidateKey = (e: ActionWithSubtasks) => String(e.action.id);

const Candidate = memo(function Candidate({
  entry: { action, subtasks },
  projects,
  onAdd,
  rowProps,
}: {
  entry: ActionWithSubtasks;
  projects: readonly Project[];
  onAdd: (a: Action) => void;
  rowProps: VirtualRowProps;
}) {
  const project = projects.find((p) => p.id === action.project_id);
  const pill = STATUS_PILL[action.status] ?? READY_PILL;
  return (
    <li {...rowProps} className={cn(rowProps.className, "pb-1")}>
      <Button variant="row" size="item" onClick={() => onAdd(action)}>
        <Plus className="size-4 shrink-0 text-amber-500" aria-hidden />
        <span className="min-w-0 flex-1">
          <span className="block truncate text-stone-800">{action.title}</span>
          {project && (
            <span className="flex items-center gap-1 text-xs text-stone-400">
              <Folder className="size-3" aria-hidden />
              {project.name}
            </span>
          )}
        </span>
        <span className={cn("shrink-0 rounded-full px-2 py-0.5 text-xs", pill.className)}>{pill.label}</span>
      </Button>
      <PickerSubtasks subtasks={subtasks} className="pb-1 pl-9" />
    </li>
  );
}, sameProps);
