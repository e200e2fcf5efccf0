// One parsed task of the dump, editable before the rows are saved together.
import { memo } from "react";
import { Trash2 } from "lucide-react";
import { DatePicker } from "@/components/date_picker";
import { ProjectSelect } from "@/components/project_select";
import { Select, type SelectOption } from "@/components/select";
import { IconButton } from "@/components/ui/icon_button";
import type { Person, Project } from "@/ipc";
import { cn } from "@/lib/cn";
import {
  DUMP_ENERGY_OPTIONS,
  DUMP_STATUS_OPTIONS,
  type DumpRow,
  isUntitled,
  rowStatus,
  withDueDate,
  withEnergy,
  withPerson,
} from "@/lib/dump_items";

export interface DumpItemCardProps {
  row: DumpRow;
  index: number;
  projects: readonly Project[];
  persons: readonly Pick<Person, "id" | "name">[];
  onUpdate: (index: number, row: DumpRow) => void;
  onRemove: (index: number) => void;
}

const compact = "h-7 w-auto min-w-0 px-2 text-xs";

// Drawn again only when its own row (or the lists it offers) changes, not when another row arrives.
export const DumpItemCard = memo(function DumpItemCard({
  row,
  index,
  projects,
  persons,
  onUpdate,
  onRemove,
}: DumpItemCardProps) {
  const status = rowStatus(row);
  // A row without a title is not saved; the card says so until it has one.
  const untitled = isUntitled(row);
  // The card's fields name their task: the list holds several cards alike.
  const owner = untitled ? "无标题任务" : row.title;
  const personOptions: SelectOption[] = [
    { value: "", label: "选择人员" },
    ...persons.map((p) => ({ value: String(p.id), label: p.name })),
  ];
  return (
    <li
      aria-label={owner}
      className={cn(
        "space-y-1.5 rounded-lg border bg-white p-2",
        untitled ? "border-red-300" : "border-stone-200",
      )}
    >
      <div className="flex items-center gap-1">
        <input
          aria-label="任务标题"
          aria-invalid={untitled || undefined}
          placeholder="任务标题"
          value={row.title ?? ""}
          onChange={(e) => onUpdate(index, { ...row, title: e.target.value })}
          className="min-w-0 flex-1 bg-transparent px-1 text-sm text-stone-800 focus:outline-none"
        />
        <IconButton
          label="删除"
          icon={<Trash2 className="size-4" aria-hidden />}
          className="hover:text-red-600"
          onClick={() => onRemove(index)}
        />
      </div>
      <div className="flex flex-wrap items-center gap-1.5">
        <ProjectSelect
          className={compact}
          owner={owner}
          projects={projects}
          selectedId={row.projectId ?? null}
          nullLabel="未分配项目"
          onSelect={(id) => onUpdate(index, { ...row, projectId: id })}
        />
        <Select
          aria-label="状态"
          className={compact}
          owner={owner}
          value={status}
          options={DUMP_STATUS_OPTIONS}
          onChange={(v) => onUpdate(index, { ...row, status: v })}
        />
        <Select
          aria-label="精力"
          className={compact}
          owner={owner}
          value={row.energy ?? ""}
          emptyValue=""
          options={DUMP_ENERGY_OPTIONS}
          onChange={(v) => onUpdate(index, withEnergy(row, v))}
        />
        {status === "waiting" && (
          <Select
            aria-label="选择人员"
            className={compact}
            owner={owner}
            value={row.waitingForPersonId == null ? "" : String(row.waitingForPersonId)}
            emptyValue=""
            options={personOptions}
            onChange={(v) => onUpdate(index, withPerson(row, v))}
          />
        )}
        <DatePicker
          compact
          owner={owner}
          aria-label="截止日期"
          placeholder="截止日期"
          value={row.dueDate ?? null}
          onChange={(d) => onUpdate(index, withDueDate(row, d))}
        />
      </div>
      {untitled && <p className="px-1 text-xs text-red-600">没有标题，不会保存</p>}
      {row.notes && <p className="truncate px-1 text-xs text-stone-400">{row.notes}</p>}
    </li>
  );
});
