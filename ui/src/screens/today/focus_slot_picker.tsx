// Chooses the action for one of today's focus slots, from the actionable actions grouped by
// collection and project.
import { memo, useMemo, useState, type ReactNode } from "react";
import { Check, Circle } from "lucide-react";
import { toast } from "sonner";
import { GroupedList, collectionRows, itemListFrame } from "@/components/grouped_rows";
import { ProjectIcon } from "@/components/project_icon";
import { Button, Dialog, DialogContent } from "@/components/ui";
import { sameProps, type ListFrame, type VirtualRowProps } from "@/components/virtual_list";
import type { Action, FocusSlot } from "@/ipc";
import { slotNumber } from "@/components/focus";
import { cn } from "@/lib/cn";
import { groupActionsByCollection } from "@/lib/group_actions";
import {
  selectActionableWithSubtasks,
  useActionStore,
  useCollectionStore,
  useDayStore,
  useProjectStore,
} from "@/stores";
import { slotCandidates, PickerSearch, PickerSubtasks, PickerHint } from "@/components/focus";

export function FocusSlotPicker({ slot, onClose }: { slot: FocusSlot; onClose: () => void }) {
  const entries = useActionStore(selectActionableWithSubtasks);
  const setFocusSlot = useActionStore((s) => s.setFocusSlot);
  const projects = useProjectStore((s) => s.projects);
  const collections = useCollectionStore((s) => s.collections);
  const [chosen, setChosen] = useState<number | null>(null);
  const [search, setSearch] = useState("");
  const today = useDayStore((s) => s.utc);
  const number = slotNumber(slot);

  const candidates = useMemo(() => slotCandidates(entries, search, today), [entries, search, today]);
  // The candidates by collection and project, as one windowed list of headings and cards.
  const rows = useMemo(() => {
    const subtasksOf = new Map(candidates.map((e) => [e.action.id, e.subtasks]));
    const grouped = groupActionsByCollection(
      candidates.map((e) => e.action),
      projects,
      collections,
    );
    return collectionRows<PickerRow, Action>(grouped, {
      collectionHeading: (g, { rowKey, frames, index }) => ({
        key: rowKey,
        frames,
        render: (props) => (
          <h3
            {...props}
            className={cn(
              props.className,
              "text-xs font-semibold tracking-wide",
              index > 0 && "pt-4",
              g.collectionId === null ? "text-stone-400" : "text-stone-600",
            )}
          >
            {g.collectionName}
          </h3>
        ),
      }),
      projectHeading: (p, { rowKey, frames }) => ({
        key: rowKey,
        frames,
        render: (props) => (
          <p {...props} className={cn(props.className, "pt-2 pb-1")}>
            <span className="flex items-center gap-1.5 text-xs text-stone-500">
              <ProjectIcon icon={p.projectIcon} color={p.projectColor} size="sm" />
              {p.projectName}
            </span>
          </p>
        ),
      }),
      projectRows: (p, frames, listKey) => {
        const inList = [...frames, itemListFrame(listKey)];
        return p.actions.map((a) => ({
          key: `a:${a.id}`,
          frames: inList,
          action: a,
          subtasks: subtasksOf.get(a.id) ?? [],
        }));
      },
    });
  }, [candidates, projects, collections]);

  const confirm = async () => {
    if (chosen === null) return;
    try {
      await setFocusSlot(chosen, { slot, date: today });
      toast.success("已添加到今日重要的事");
      onClose();
    } catch (e) {
      toast.error(`失败: ${String(e)}`);
    }
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-w-lg" title={`选择第 ${number} 件重要的事`} titleAside={<PickerHint />}>
        <PickerSearch value={search} onChange={setSearch} />
        <div className="mt-3 max-h-[50vh] overflow-y-auto pr-1">
          {rows.length === 0 ? (
            <div className="py-8 text-center text-sm text-stone-500">
              <p>没有可行动的任务。</p>
              <p className="mt-1 text-stone-400">先处理你的收件箱吧。</p>
            </div>
          ) : (
            <GroupedList
              rows={rows}
              estimateSize={(r) => ("action" in r ? 44 : 28)}
              renderRow={(r, props) =>
                "action" in r ? (
                  <CandidateCard
                    action={r.action}
                    subtasks={r.subtasks}
                    chosen={r.action.id === chosen}
                    onChoose={setChosen}
                    rowProps={props}
                  />
                ) : (
                  r.render(props)
                )
              }
            />
          )}
        </div>
        <div className="mt-4 flex justify-end gap-2">
          <Button onClick={onClose}>取消</Button>
          <Button variant="primary" disabled={chosen === null} onClick={() => void confirm()}>
            确认
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}

type PickerRow =
  | { key: string; frames: readonly ListFrame[]; render: (props: VirtualRowProps) => ReactNode }
  | { key: string; frames: readonly ListFrame[]; action: Action; subtasks: readonly Action[] };

const CandidateCard = memo(function CandidateCard({
  action,
  subtasks,
  chosen,
  onChoose,
  rowProps,
}: {
  action: Action;
  subtasks: readonly Action[];
  chosen: boolean;
  onChoose: (id: number) => void;
  rowProps: VirtualRowProps;
}) {
  return (
    <li {...rowProps} className={cn(rowProps.className, "pb-1")}>
      <button
        type="button"
        aria-pressed={chosen}
        onClick={() => onChoose(action.id)}
        className={cn(
          "flex w-full items-center gap-2 rounded-lg border px-3 py-2 text-left text-sm transition-colors",
          chosen ? "border-amber-400 bg-amber-50 text-amber-900" : "border-stone-200 hover:bg-stone-50",
        )}
      >
        {chosen ? (
          <span className="flex size-4 items-center justify-center rounded-full bg-amber-500 text-white">
            <Check className="size-3" aria-hidden />
          </span>
        ) : (
          <Circle className="size-4 text-stone-300" aria-hidden />
        )}
        <span className="truncate">{action.title}</span>
      </button>
      <PickerSubtasks subtasks={subtasks} className="mt-1 pl-8" />
    </li>
  );
}, sameProps);
