// Creates a project: name, status, icon or logo, colour, deadline, description and goal.
import { useState, type FormEvent, type ReactNode } from "react";
import { toast } from "sonner";
import { ColorGrid } from "@/components/color_picker";
import { DatePicker } from "@/components/date_picker";
import { ProjectIcon } from "@/components/project_icon";
import { Select } from "@/components/select";
import { Button, Dialog, DialogContent, OPENS, openerName } from "@/components/ui";
import { PROJECT_STATUSES, type CreateProjectInput, type ProjectStatus } from "@/ipc";
import { useProjectStore } from "@/stores";
import { dropUnsavedLogo, type IconChange } from "./icon_change";
import { IconPicker } from "./icon_picker";
import { PROJECT_STATUS_LABEL } from "./project_lists";

const STATUS_OPTIONS = PROJECT_STATUSES.map((value) => ({ value, label: PROJECT_STATUS_LABEL[value] }));
const fieldClass =
  "h-9 w-full rounded-md border border-stone-200 px-3 text-sm focus:border-amber-400 focus:ring-2 focus:ring-amber-200 focus:outline-none";

// The input of create_project from the form: texts trimmed, empty optional ones left out.
export function createInput(form: {
  name: string;
  status: ProjectStatus;
  color: string;
  icon: string | null;
  deadline: string | null;
  description: string;
  goal: string;
}): CreateProjectInput {
  const input: CreateProjectInput = {
    name: form.name.trim(),
    status: form.status,
    color: form.color,
    icon: form.icon,
  };
  if (form.description.trim()) input.description = form.description.trim();
  if (form.goal.trim()) input.goal = form.goal.trim();
  if (form.deadline) input.deadline = form.deadline;
  return input;
}

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="block">
      <span className="mb-1 block text-xs font-medium text-stone-600">{label}</span>
      {children}
    </label>
  );
}

export function ProjectEditorDialog({ onClose }: { onClose: () => void }) {
  const createProject = useProjectStore((s) => s.createProject);
  const [name, setName] = useState("");
  const [status, setStatus] = useState<ProjectStatus>("active");
  const [color, setColor] = useState("blue");
  const [icon, setIcon] = useState<string | null>(null);
  const [deadline, setDeadline] = useState<string | null>(null);
  const [description, setDescription] = useState("");
  const [goal, setGoal] = useState("");
  const [saving, setSaving] = useState(false);

  const changeIcon = ({ icon: next, replacedLogo }: IconChange) => {
    dropUnsavedLogo(replacedLogo);
    setIcon(next);
  };

  const submit = async (e?: FormEvent) => {
    e?.preventDefault();
    if (!name.trim()) {
      toast.error("请输入项目名称");
      return;
    }
    setSaving(true);
    try {
      await createProject(createInput({ name, status, color, icon, deadline, description, goal }));
      toast.success("项目已创建");
      onClose();
    } catch (err) {
      console.error("Failed to create the project:", err);
      toast.error("创建失败");
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent title="新建项目" className="max-w-md">
        <form onSubmit={(e) => void submit(e)} className="mt-4 space-y-4">
          <Field label="项目名称">
            <input
              autoFocus
              value={name}
              onChange={(e) => setName(e.target.value)}
              placeholder="输入项目名称"
              className={fieldClass}
            />
          </Field>
          <Field label="项目状态">
            <Select value={status} onChange={setStatus} options={STATUS_OPTIONS} aria-label="项目状态" />
          </Field>
          <div>
            <span className="mb-1 block text-xs font-medium text-stone-600">项目 Logo</span>
            <IconPicker icon={icon} onChange={changeIcon}>
              <Button
                className="flex h-auto py-1.5 font-normal"
                aria-label={openerName(icon ? "更换 Logo" : "选择 Logo", OPENS.icons)}
              >
                <ProjectIcon icon={icon} color={color} size="md" />
                {icon ? "更换 Logo" : "选择 Logo"}
              </Button>
            </IconPicker>
          </div>
          <div>
            <span className="mb-1 block text-xs font-medium text-stone-600">项目颜色</span>
            <ColorGrid value={color} onChange={setColor} />
          </div>
          <div>
            <span className="mb-1 block text-xs font-medium text-stone-600">截止日期</span>
            <DatePicker value={deadline} onChange={setDeadline} aria-label="截止日期" />
          </div>
          <Field label="项目描述">
            <textarea
              rows={2}
              value={description}
              onChange={(e) => setDescription(e.target.value)}
              placeholder="项目描述（可选）"
              className={`${fieldClass} h-auto py-2`}
            />
          </Field>
          <Field label="项目目标">
            <input
              value={goal}
              onChange={(e) => setGoal(e.target.value)}
              placeholder="项目目标（可选）"
              className={fieldClass}
            />
          </Field>
          <div className="flex justify-end gap-2 pt-1">
            <Button onClick={onClose}>取消</Button>
            <Button type="submit" variant="primary" disabled={saving}>
              {saving ? "保存中..." : "创建"}
            </Button>
          </div>
        </form>
      </DialogContent>
    </Dialog>
  );
}
