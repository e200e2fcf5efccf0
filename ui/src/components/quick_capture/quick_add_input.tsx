// A one-line capture: Enter creates an action. Used by the quick-capture dialog and by pages.
import { useEffect, useRef, useState } from "react";
import { Check, ChevronDown, CornerDownLeft, Folder, Maximize2, SquarePen, Sparkles } from "lucide-react";
import { DropdownMenu as M } from "radix-ui";
import { toast } from "sonner";
import { ImagePreviewStrip } from "@/components/image_preview_strip";
import { IconButton } from "@/components/ui/icon_button";
import { OPENS, openerName } from "@/components/ui/opener";
import { RadioGroup } from "@/components/ui/radio_group";
import { Button } from "@/components/ui/button";
import { OWN_PASTE_ATTR, useImagePaste } from "@/hooks/use_image_paste";
import { type ActionStatus, type CreateActionInput, aiOptimizeTitle } from "@/ipc";
import { CAPTURE_STATUS_OPTIONS } from "@/lib/capture_status";
import { cn } from "@/lib/cn";
import { errorMessage } from "@/lib/error_text";
import { paletteColor } from "@/lib/palette";
import { SHORTCUTS, keyHint, matchesShortcut } from "@/lib/shortcuts";
import {
  listedProjects,
  selectAiConfigured,
  useActionStore,
  useAiConfigStore,
  useProjectStore,
  useUiStore,
} from "@/stores";

export interface QuickAddInputProps {
  onSuccess?: () => void;
  autoFocus?: boolean;
  placeholder?: string;
  showFullCreateButton?: boolean;
  showExpandButton?: boolean;
  onExpand?: (text: string) => void;
  defaultProjectId?: number;
  defaultStatus?: ActionStatus;
  showQuickSelectors?: boolean;
}

export function QuickAddInput({
  onSuccess,
  autoFocus = false,
  placeholder = "你在想什么？",
  showFullCreateButton = false,
  showExpandButton = false,
  onExpand,
  defaultProjectId,
  defaultStatus,
  showQuickSelectors = false,
}: QuickAddInputProps) {
  const createAction = useActionStore((s) => s.createAction);
  const openDetailPanel = useUiStore((s) => s.openDetailPanel);
  const projects = useProjectStore((s) => s.projects);
  const aiConfigured = useAiConfigStore(selectAiConfigured);
  const loadConfig = useAiConfigStore((s) => s.loadConfig);
  const [text, setText] = useState("");
  const [submitting, setSubmitting] = useState(false);
  const [optimizing, setOptimizing] = useState(false);
  const [status, setStatus] = useState<ActionStatus>(defaultStatus ?? "inbox");
  const [projectId, setProjectId] = useState<number | null>(defaultProjectId ?? null);
  const container = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);
  const images = useImagePaste({ containerRef: container });
  const textRef = useRef(text);
  textRef.current = text;

  useEffect(() => {
    loadConfig().catch(() => {});
  }, [loadConfig]);

  const offered = listedProjects(projects).filter((p) => p.status === "active" || p.status === "pending");
  const chosenProject = offered.find((p) => p.id === projectId);
  // A chosen project that is no longer offered falls back to none.
  useEffect(() => {
    if (showQuickSelectors && projectId !== null && !chosenProject) setProjectId(null);
  }, [showQuickSelectors, projectId, chosenProject]);

  // While the input is shown with an expand handler, Cmd/Ctrl+E takes the text to the full form.
  useEffect(() => {
    if (!showExpandButton || !onExpand) return;
    const onKey = (e: KeyboardEvent) => {
      if (!matchesShortcut(e, SHORTCUTS.expandCapture)) return;
      e.preventDefault();
      onExpand(textRef.current);
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [showExpandButton, onExpand]);

  const busy = submitting || optimizing || images.isUploading;
  const effectiveProject = showQuickSelectors ? projectId : (defaultProjectId ?? null);

  const submit = async () => {
    const title = text.trim();
    if (!title || busy) return;
    const input: CreateActionInput = { title };
    if (effectiveProject != null) input.project_id = effectiveProject;
    const effectiveStatus = showQuickSelectors ? status : defaultStatus;
    if (effectiveStatus) input.status = effectiveStatus;
    setSubmitting(true);
    try {
      const action = await createAction(input);
      try {
        await images.uploadAllImages(action.id);
      } catch {
        toast.warning("已添加任务，但图片上传失败，请在详情中重新添加");
      }
      setText("");
      toast.success(effectiveProject != null ? "已添加任务" : "已添加到收件箱");
      onSuccess?.();
    } catch (e) {
      toast.error(`记录失败: ${String(e)}`);
    } finally {
      setSubmitting(false);
      // The field was disabled meanwhile; keep typing where one was.
      requestAnimationFrame(() => field.current?.focus());
    }
  };

  const optimize = async () => {
    const title = text.trim();
    if (!title || optimizing) return;
    setOptimizing(true);
    try {
      const projectName = projects.find((p) => p.id === effectiveProject)?.name ?? null;
      setText(await aiOptimizeTitle({ title, notes: null, projectName }));
    } catch (e) {
      toast.error(`AI 优化失败: ${errorMessage(e)}`);
    } finally {
      setOptimizing(false);
    }
  };

  // Images whose upload to their action failed are offered again for that action only.
  const retryHeld = async () => {
    try {
      await images.retryHeldImages();
      toast.success("图片已上传");
    } catch (e) {
      toast.error(`图片上传失败: ${String(e)}`);
    }
  };

  const fullCreate = async () => {
    if (submitting) return;
    try {
      const action = await createAction({ title: "新任务" });
      openDetailPanel(action.id);
      toast.success("已创建，请填写详情");
    } catch (e) {
      toast.error(`创建失败: ${String(e)}`);
    }
  };

  const blank = !text.trim();
  return (
    <div ref={container} className="space-y-2" {...{ [OWN_PASTE_ATTR]: "" }}>
      <form
        className="flex items-center gap-1 rounded-lg border border-stone-200 bg-white px-2 focus-within:border-amber-400 focus-within:ring-2 focus-within:ring-amber-100"
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <input
          ref={field}
          autoFocus={autoFocus}
          value={text}
          disabled={busy}
          placeholder={placeholder}
          aria-label={placeholder}
          onChange={(e) => setText(e.target.value)}
          className="h-10 min-w-0 flex-1 bg-transparent px-1 text-sm text-stone-800 placeholder:text-stone-400 focus:outline-none disabled:opacity-60"
        />
        {aiConfigured && (
          <IconButton
            label="AI 优化标题"
            icon={<Sparkles className={cn("size-4", optimizing && "animate-pulse")} aria-hidden />}
            className="text-amber-500"
            disabled={blank || optimizing || submitting}
            onClick={() => void optimize()}
          />
        )}
        {showFullCreateButton && (
          <IconButton
            label="完整新建"
            icon={<SquarePen className="size-4" aria-hidden />}
            disabled={submitting}
            onClick={() => void fullCreate()}
          />
        )}
        {showExpandButton && onExpand && (
          <IconButton
            label={`展开完整表单 (${keyHint("expandButton")})`}
            icon={<Maximize2 className="size-4" aria-hidden />}
            disabled={submitting}
            onClick={() => onExpand(text)}
          />
        )}
        <IconButton
          type="submit"
          label="记录"
          icon={<CornerDownLeft className="size-4" aria-hidden />}
          disabled={blank || busy}
        />
      </form>
      {showQuickSelectors && (
        <div className="flex flex-wrap items-center gap-2">
          <RadioGroup label="状态" options={CAPTURE_STATUS_OPTIONS} value={status} onChange={setStatus} />
          <ProjectChooser offered={offered} chosenId={chosenProject?.id ?? null} onChoose={setProjectId} />
        </div>
      )}
      <ImagePreviewStrip
        images={images.bufferedImages}
        onRemove={images.removeImage}
        disabled={images.isUploading}
      />
      {images.heldImages.length > 0 && (
        <div role="group" aria-label="未上传的图片" className="space-y-2 rounded-lg bg-amber-50 p-2">
          <p className="text-xs text-amber-800">{images.heldImages.length} 张图片未能上传到刚添加的任务</p>
          <ImagePreviewStrip
            images={images.heldImages}
            onRemove={images.removeImage}
            disabled={images.isUploading}
          />
          <Button size="sm" disabled={images.isUploading} onClick={() => void retryHeld()}>
            重试上传
          </Button>
        </div>
      )}
    </div>
  );
}

interface ChooserProps {
  offered: { id: number; name: string; color: string | null }[];
  chosenId: number | null;
  onChoose: (id: number | null) => void;
}

function ProjectChooser({ offered, chosenId, onChoose }: ChooserProps) {
  const chosen = offered.find((p) => p.id === chosenId);
  const item =
    "flex cursor-default items-center gap-2 rounded-md px-2 py-1.5 outline-none select-none data-[highlighted]:bg-stone-100";
  const dot = (color: string | null) => (
    <span className={cn("size-2.5 shrink-0 rounded-full", paletteColor(color).bg)} aria-hidden />
  );
  return (
    <M.Root>
      <M.Trigger
        aria-label={openerName(`项目: ${chosen?.name ?? "无项目"}`, OPENS.projects)}
        className="inline-flex items-center gap-1.5 rounded-full border border-stone-200 px-2.5 py-0.5 text-xs text-stone-600 hover:bg-stone-50"
      >
        {chosen ? dot(chosen.color) : <Folder className="size-3" aria-hidden />}
        <span className="max-w-[120px] truncate">{chosen?.name ?? "无项目"}</span>
        <ChevronDown className="size-3" aria-hidden />
      </M.Trigger>
      <M.Portal>
        <M.Content
          align="start"
          sideOffset={4}
          className="z-[60] max-h-64 min-w-44 overflow-y-auto rounded-lg border border-stone-200 bg-white p-1 text-sm text-stone-700 shadow-lg"
        >
          <M.Item className={item} onSelect={() => onChoose(null)}>
            <span className="flex-1">无项目</span>
            {chosenId === null && <Check className="size-4 text-amber-500" aria-hidden />}
          </M.Item>
          {offered.length > 0 && <M.Separator className="my-1 h-px bg-stone-100" />}
          {offered.map((p) => (
            <M.Item key={p.id} className={item} onSelect={() => onChoose(p.id)}>
              {dot(p.color)}
              <span className="flex-1 truncate">{p.name}</span>
              {p.id === chosenId && <Check className="size-4 text-amber-500" aria-hidden />}
            </M.Item>
          ))}
        </M.Content>
      </M.Portal>
    </M.Root>
  );
}
