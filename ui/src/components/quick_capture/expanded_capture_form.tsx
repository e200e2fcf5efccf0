// The small full form of the quick capture: title (with an AI suggestion), project, status, due
// date and notes. Cmd/Ctrl+Enter anywhere creates.
import { useEffect, useId, useRef, useState, type ReactNode } from "react";
import { Sparkles } from "lucide-react";
import { toast } from "sonner";
import { DatePicker } from "@/components/date_picker";
import { ImagePreviewStrip } from "@/components/image_preview_strip";
import { ProjectSelect } from "@/components/project_select";
import { Select } from "@/components/select";
import { Button } from "@/components/ui/button";
import { IconButton } from "@/components/ui/icon_button";
import { Input, Textarea } from "@/components/ui/input";
import { OWN_PASTE_ATTR, useImagePaste } from "@/hooks/use_image_paste";
import { type CreateActionInput, aiOptimizeTitle } from "@/ipc";
import { CAPTURE_STATUS_OPTIONS, type CaptureStatus } from "@/lib/capture_status";
import { cn } from "@/lib/cn";
import { errorMessage } from "@/lib/error_text";
import { SHORTCUTS, matchesShortcut } from "@/lib/shortcuts";
import { selectAiConfigured, useActionStore, useAiConfigStore, useProjectStore } from "@/stores";

export interface ExpandedCaptureFormProps {
  initialTitle: string;
  onSuccess: () => void;
  onCollapse: () => void;
}

export function ExpandedCaptureForm({ initialTitle, onSuccess, onCollapse }: ExpandedCaptureFormProps) {
  const createAction = useActionStore((s) => s.createAction);
  const projects = useProjectStore((s) => s.projects);
  const aiConfigured = useAiConfigStore(selectAiConfigured);
  const loadConfig = useAiConfigStore((s) => s.loadConfig);
  const [title, setTitle] = useState(initialTitle);
  const [projectId, setProjectId] = useState<number | null>(null);
  const [status, setStatus] = useState<CaptureStatus>("inbox");
  const [dueDate, setDueDate] = useState("");
  const [notes, setNotes] = useState("");
  const [saving, setSaving] = useState(false);
  const [suggestion, setSuggestion] = useState<string | null>(null);
  const [before, setBefore] = useState<string | null>(null);
  const [optimizing, setOptimizing] = useState(false);
  const container = useRef<HTMLDivElement>(null);
  const images = useImagePaste({ containerRef: container });
  const ids = useId();

  useEffect(() => {
    loadConfig().catch(() => {});
  }, [loadConfig]);

  const forget = () => {
    setSuggestion(null);
    setBefore(null);
  };

  const optimize = async () => {
    const trimmed = title.trim();
    if (!trimmed || optimizing || saving) return;
    setOptimizing(true);
    try {
      const projectName = projects.find((p) => p.id === projectId)?.name ?? null;
      const reply = await aiOptimizeTitle({ title: trimmed, notes: notes.trim() || null, projectName });
      setBefore(trimmed);
      setTitle(reply);
      setSuggestion(reply);
    } catch (e) {
      toast.error(`AI 优化标题失败: ${errorMessage(e)}`);
    } finally {
      setOptimizing(false);
    }
  };

  const submit = async () => {
    const trimmed = title.trim();
    if (!trimmed || saving || optimizing || images.isUploading) return;
    const input: CreateActionInput = { title: trimmed, status };
    if (projectId !== null) input.project_id = projectId;
    if (dueDate) input.due_date = dueDate;
    if (notes.trim()) input.notes = notes.trim();
    setSaving(true);
    try {
      const action = await createAction(input);
      try {
        await images.uploadAllImages(action.id);
      } catch {
        toast.warning("行动已创建，但图片上传失败，请在详情中重新添加");
      }
      forget();
      toast.success("已创建行动");
      onSuccess();
    } catch (e) {
      toast.error(`创建失败: ${String(e)}`);
    } finally {
      setSaving(false);
    }
  };

  const submitRef = useRef(submit);
  submitRef.current = submit;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!matchesShortcut(e, SHORTCUTS.submitForm)) return;
      e.preventDefault();
      void submitRef.current();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, []);

  const waiting = suggestion !== null;
  return (
    <div ref={container} className="space-y-3" {...{ [OWN_PASTE_ATTR]: "" }}>
      <div className="flex items-center gap-2">
        <Input
          autoFocus
          value={title}
          aria-label="行动标题"
          placeholder="行动标题..."
          disabled={saving || optimizing}
          onChange={(e) => {
            setTitle(e.target.value);
            forget();
          }}
          className={cn(waiting && "border-green-400 focus:border-green-500 focus:ring-green-100")}
        />
        {aiConfigured && !waiting && (
          <IconButton
            label="AI 优化标题"
            icon={<Sparkles className={cn("size-4", optimizing && "animate-pulse")} aria-hidden />}
            className="text-amber-500"
            disabled={!title.trim() || optimizing || saving}
            onClick={() => void optimize()}
          />
        )}
      </div>
      {waiting && (
        <div className="flex gap-2">
          <Button size="sm" variant="primary" onClick={forget}>
            接受
          </Button>
          <Button
            size="sm"
            onClick={() => {
              if (before !== null) setTitle(before);
              forget();
            }}
          >
            还原
          </Button>
        </div>
      )}
      <Labelled label="项目">
        <ProjectSelect projects={projects} selectedId={projectId} onSelect={setProjectId} />
      </Labelled>
      <div className="grid grid-cols-2 gap-3">
        <Labelled label="状态">
          <Select aria-label="状态" value={status} onChange={setStatus} options={CAPTURE_STATUS_OPTIONS} />
        </Labelled>
        <Labelled label="截止日期">
          <DatePicker
            aria-label="截止日期"
            value={dueDate}
            onChange={(d) => setDueDate(d ?? "")}
            disabled={saving}
          />
        </Labelled>
      </div>
      <div className="space-y-1">
        <label htmlFor={`${ids}-notes`} className="text-xs font-medium text-stone-500">
          备注
        </label>
        <Textarea
          id={`${ids}-notes`}
          rows={3}
          placeholder="添加备注..."
          value={notes}
          onChange={(e) => setNotes(e.target.value)}
        />
      </div>
      <ImagePreviewStrip
        images={images.bufferedImages}
        onRemove={images.removeImage}
        disabled={images.isUploading}
      />
      <div className="flex justify-end gap-2">
        <Button variant="ghost" onClick={onCollapse} disabled={saving || images.isUploading}>
          收起
        </Button>
        <Button
          variant="primary"
          onClick={() => void submit()}
          disabled={!title.trim() || saving || images.isUploading}
        >
          {saving ? "创建中..." : "创建"}
        </Button>
      </div>
    </div>
  );
}

function Labelled({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="space-y-1">
      <span className="text-xs font-medium text-stone-500">{label}</span>
      {children}
    </div>
  );
}
