// One project, edited in place: icon, name, status, deadline, collection, colour, description and
// goal; its progress; a capture line; its actions by status. And the same view of the actions
// that belong to no project.
import type { ReactNode } from "react";
import { Box, FileText, Layers, Target } from "lucide-react";
import { ColorPicker } from "@/components/color_picker";
import { DatePicker } from "@/components/date_picker";
import { ProjectIcon } from "@/components/project_icon";
import { QuickAddInput } from "@/components/quick_capture";
import { OPENS, openerName } from "@/components/ui";
import { type Action, type ActionStatus, type Project, type UpdateProjectInput } from "@/ipc";
import { cn } from "@/lib/cn";
import { paletteColor } from "@/lib/palette";
import { useCollectionStore, useProjectStore } from "@/stores";
import { ActionSections } from "./action_sections";
import { saveIconChange } from "./icon_change";
import { IconPicker } from "./icon_picker";
import { useInlineEdit } from "@/hooks/use_inline_edit";
import { nameToSave, noteToSave } from "@/lib/text_edits";
import { openCount, projectNumbers } from "./project_lists";
import { ProjectStatusMenu } from "./project_status_menu";

export interface SectionToggle {
  open: ReadonlySet<ActionStatus>;
  onToggle: (status: ActionStatus) => void;
}

const CHIPS = [
  { key: "ready", label: "可行动", className: "bg-green-50 text-green-700" },
  { key: "doing", label: "进行中", className: "bg-blue-50 text-blue-700" },
  { key: "waiting", label: "等待中", className: "bg-yellow-50 text-yellow-700" },
  { key: "blocked", label: "已阻塞", className: "bg-red-50 text-red-700" },
] as const;

const blurOnEnter = (e: React.KeyboardEvent<HTMLInputElement>) => {
  if (e.key === "Enter") e.currentTarget.blur();
};

export function ProjectDetail({
  project,
  actions,
  sections,
}: {
  project: Project;
  actions: readonly Action[];
  sections: SectionToggle;
}) {
  const updateProject = useProjectStore((s) => s.updateProject);
  const collections = useCollectionStore((s) => s.collections);
  const update = (input: UpdateProjectInput) => updateProject(project.id, input);
  const quiet = (p: Promise<unknown>) =>
    void p.catch((e) => console.error("Failed to update the project:", e));
  const name = useInlineEdit(project.name, nameToSave, (name) => update({ name }));
  const description = useInlineEdit(project.description ?? "", noteToSave, (description) =>
    update({ description }),
  );
  const goal = useInlineEdit(project.goal ?? "", noteToSave, (goal) => update({ goal }));
  const n = projectNumbers(actions);

  return (
    <div className="mx-auto w-full max-w-3xl space-y-4 p-6">
      <div className="rounded-xl border border-stone-200 bg-white p-4 shadow-sm">
        <div className="flex flex-wrap items-center gap-3">
          <IconPicker
            icon={project.icon}
            onChange={(c) => void saveIconChange((icon) => update({ icon }), c)}
          >
            <button
              type="button"
              aria-label={openerName("选择 Logo", OPENS.icons)}
              title="选择 Logo"
              className="shrink-0 rounded-lg hover:bg-stone-50"
            >
              {project.icon ? (
                <ProjectIcon icon={project.icon} color={project.color} size="lg" />
              ) : (
                <span className="block size-10 rounded-lg border-2 border-dashed border-stone-300" />
              )}
            </button>
          </IconPicker>
          {name.editing ? (
            <input
              {...name.field}
              aria-label="项目名称"
              onKeyDown={(e) => (e.key === "Escape" ? name.cancel() : blurOnEnter(e))}
              className="min-w-0 flex-1 rounded-md border border-amber-300 px-2 py-1 text-xl font-semibold focus:outline-none"
            />
          ) : (
            <h2 className="min-w-40 flex-1 truncate text-xl font-semibold text-stone-800">
              <button
                type="button"
                onClick={name.start}
                title={project.name}
                className="max-w-full truncate text-left hover:text-amber-700"
              >
                {project.name}
              </button>
            </h2>
          )}
          <ProjectStatusMenu status={project.status} onChange={(status) => quiet(update({ status }))} />
          <DatePicker
            compact
            value={project.deadline}
            placeholder="截止日期"
            aria-label="截止日期"
            onChange={(date) => quiet(update({ deadline: date ?? "" }))}
          />
          <label className="flex items-center gap-1 text-xs text-stone-500">
            <Layers className="size-3.5" aria-hidden />
            <select
              aria-label="项目集"
              value={project.collection_id ?? ""}
              onChange={(e) =>
                quiet(update({ collection_id: e.target.value === "" ? null : Number(e.target.value) }))
              }
              className="rounded border-none bg-transparent py-0.5 text-xs text-stone-600 hover:bg-stone-100 focus:outline-none"
            >
              <option value="">未分组</option>
              {collections.map((c) => (
                <option key={c.id} value={c.id}>
                  {c.name}
                </option>
              ))}
            </select>
          </label>
        </div>

        <div className="mt-4 flex items-center gap-3">
          <div
            className="h-2 flex-1 overflow-hidden rounded-full bg-stone-100"
            role="progressbar"
            aria-label="项目进度"
            aria-valuenow={n.progress}
            aria-valuemin={0}
            aria-valuemax={100}
          >
            <div
              className={cn("h-full rounded-full", paletteColor(project.color).bg)}
              style={{ width: `${n.progress}%` }}
            />
          </div>
          <span className="text-xs text-stone-500 tabular-nums">{`${n.progress}% · ${n.done}/${n.total}`}</span>
        </div>

        {CHIPS.some((c) => n[c.key] > 0) && (
          <div className="mt-3 flex flex-wrap gap-2">
            {CHIPS.filter((c) => n[c.key] > 0).map((c) => (
              <span key={c.key} className={cn("rounded-full px-2 py-0.5 text-xs", c.className)}>
                {`● ${n[c.key]} ${c.label}`}
              </span>
            ))}
          </div>
        )}

        <div className="mt-3 flex items-center gap-2 text-xs text-stone-500">
          颜色
          <ColorPicker value={project.color} onChange={(color) => quiet(update({ color }))} />
        </div>

        <InlineNote
          edit={description}
          label="项目描述"
          placeholder="添加项目描述..."
          stored={project.description}
          icon={<FileText className="mt-1 size-4 shrink-0 text-stone-400" aria-hidden />}
          multiline
        />
        <InlineNote
          edit={goal}
          label="项目目标"
          placeholder="设定项目目标..."
          stored={project.goal}
          icon={<Target className="mt-1 size-4 shrink-0 text-stone-400" aria-hidden />}
        />
      </div>

      <QuickAddInput
        key={project.id}
        placeholder="添加任务到此项目..."
        defaultProjectId={project.id}
        defaultStatus="ready"
      />
      <ActionSections actions={actions} {...sections} />
    </div>
  );
}

export function NoProjectView({
  actions,
  sections,
}: {
  actions: readonly Action[];
  sections: SectionToggle;
}) {
  return (
    <div className="mx-auto w-full max-w-3xl space-y-4 p-6">
      <h2 className="flex items-center gap-2 text-xl font-semibold text-stone-800">
        <Box className="size-5 text-stone-400" aria-hidden />
        无项目
        <span className="text-sm font-normal text-stone-500">{`${openCount(actions)} 个活跃任务`}</span>
      </h2>
      <QuickAddInput placeholder="添加无项目任务..." defaultStatus="ready" />
      <ActionSections actions={actions} {...sections} />
    </div>
  );
}

// The description or the goal: its text (or the placeholder) until clicked, then a field; a
// multi-line one takes Enter as a line break.
function InlineNote({
  edit,
  label,
  placeholder,
  stored,
  icon,
  multiline = false,
}: {
  edit: ReturnType<typeof useInlineEdit>;
  label: string;
  placeholder: string;
  stored: string | null;
  icon: ReactNode;
  multiline?: boolean;
}) {
  const fieldClass = "w-full rounded-md border border-amber-300 px-2 py-1 text-sm focus:outline-none";
  return (
    <div className="mt-2 flex items-start gap-2 text-sm">
      {icon}
      {edit.editing && multiline ? (
        <textarea
          {...edit.field}
          rows={2}
          aria-label={label}
          placeholder={placeholder}
          onKeyDown={(e) => e.key === "Escape" && edit.cancel()}
          className={fieldClass}
        />
      ) : edit.editing ? (
        <input
          {...edit.field}
          aria-label={label}
          placeholder={placeholder}
          onKeyDown={(e) => (e.key === "Escape" ? edit.cancel() : blurOnEnter(e))}
          className={fieldClass}
        />
      ) : (
        <button
          type="button"
          onClick={edit.start}
          className={cn(
            "w-full py-0.5 text-left whitespace-pre-wrap hover:text-amber-700",
            stored ? "text-stone-700" : "text-stone-400",
          )}
        >
          {stored || placeholder}
        </button>
      )}
    </div>
  );
}
