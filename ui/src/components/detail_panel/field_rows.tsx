// The panel's fields under the notes: project, the two dates, the time estimate and the energy.
// The optional four show only when set, or after "+ 添加更多字段".
import { useEffect, useId, useState, type ReactNode } from "react";
import { CircleQuestionMark } from "lucide-react";
import { DatePicker } from "@/components/date_picker";
import { ProjectSelect } from "@/components/project_select";
import { Select, type SelectOption } from "@/components/select";
import { IconButton } from "@/components/ui/icon_button";
import { Input } from "@/components/ui/input";
import { Tooltip } from "@/components/ui/tooltip";
import type { Action, EnergyLevel, UpdateActionInput } from "@/ipc";
import { emptyFieldCount, estimateFromInput, filledFields } from "@/lib/action_labels";
import { useActionStore, useProjectStore } from "@/stores";
import { Button } from "@/components/ui/button";

const ENERGY_OPTIONS: readonly SelectOption<"" | EnergyLevel>[] = [
  { value: "", label: "未设置" },
  { value: "high", label: "高精力" },
  { value: "medium", label: "中等精力" },
  { value: "low", label: "低精力" },
];

export interface FieldRowsProps {
  action: Action;
  showAll: boolean;
  onShowAll: () => void;
}

export function FieldRows({ action, showAll, onShowAll }: FieldRowsProps) {
  const updateAction = useActionStore((s) => s.updateAction);
  const projects = useProjectStore((s) => s.projects);
  const update = (input: UpdateActionInput) => updateAction(action.id, input).catch(() => {});
  const filled = filledFields(action);
  const shown = (f: keyof typeof filled) => showAll || filled[f];
  const missing = emptyFieldCount(action);

  return (
    <div className="space-y-3">
      <Field label="项目">
        <ProjectSelect
          projects={projects}
          selectedId={action.project_id}
          onSelect={(id) => {
            // The no-project choice sends null, which takes the project away.
            if (id !== action.project_id) void update({ project_id: id });
          }}
        />
      </Field>
      {(shown("due_date") || shown("scheduled_date")) && (
        <div className="grid grid-cols-[repeat(auto-fit,minmax(9.5rem,1fr))] gap-3">
          {shown("due_date") && (
            <Field label="截止日期">
              <DatePicker
                aria-label="截止日期"
                value={action.due_date}
                onChange={(d) => void update({ due_date: d ?? "" })}
              />
            </Field>
          )}
          {shown("scheduled_date") && (
            <Field label="计划执行">
              <DatePicker
                aria-label="计划执行"
                value={action.scheduled_date}
                onChange={(d) => void update({ scheduled_date: d ?? "" })}
              />
            </Field>
          )}
        </div>
      )}
      {(shown("time_estimate") || shown("energy_level")) && (
        <div className="grid grid-cols-2 gap-3">
          {shown("time_estimate") && (
            <EstimateField value={action.time_estimate} onChange={(n) => void update({ time_estimate: n })} />
          )}
          {shown("energy_level") && (
            <Field label="精力等级" extra={<EnergyHelp />}>
              <Select
                aria-label="精力等级"
                value={action.energy_level ?? ""}
                emptyValue=""
                placeholder="选择精力等级"
                options={ENERGY_OPTIONS}
                onChange={(v) => {
                  if (v !== "") void update({ energy_level: v });
                }}
              />
            </Field>
          )}
        </div>
      )}
      {!showAll && missing > 0 && (
        <Button variant="link" size="text" className="text-sm" onClick={onShowAll}>
          + 添加更多字段 ({missing})
        </Button>
      )}
    </div>
  );
}

function Field({ label, extra, children }: { label: string; extra?: ReactNode; children: ReactNode }) {
  return (
    <div className="space-y-1">
      <div className="flex items-center gap-1 text-xs font-medium text-stone-500">
        {label}
        {extra}
      </div>
      {children}
    </div>
  );
}

// Every change is sent at once; an emptied field sends nothing and shows the stored value again
// when it is left.
function EstimateField({ value, onChange }: { value: number | null; onChange: (n: number) => void }) {
  const id = useId();
  const stored = value == null ? "" : String(value);
  const [text, setText] = useState(stored);
  useEffect(() => setText(stored), [stored]);
  return (
    <div className="space-y-1">
      <label htmlFor={id} className="block text-xs font-medium text-stone-500">
        预估时间（分钟）
      </label>
      <Input
        id={id}
        type="number"
        min={0}
        placeholder="例如: 30"
        value={text}
        onChange={(e) => {
          setText(e.target.value);
          const n = estimateFromInput(e.target.value);
          if (n !== null) onChange(n);
        }}
        onBlur={() => setText(stored)}
      />
    </div>
  );
}

function EnergyHelp() {
  return (
    <Tooltip
      content={
        <span className="block space-y-0.5">
          <span className="block font-medium">根据精力状态选择任务</span>
          <span className="block">高精力：复杂任务，如写代码、设计</span>
          <span className="block">中等精力：常规任务，如开会、文档</span>
          <span className="block">低精力：简单任务，如回复邮件</span>
        </span>
      }
    >
      <IconButton
        label="根据精力状态选择任务"
        tooltip={false}
        icon={<CircleQuestionMark className="size-3" aria-hidden />}
        className="size-auto rounded-sm text-stone-400 hover:bg-transparent hover:text-stone-600"
      />
    </Tooltip>
  );
}
