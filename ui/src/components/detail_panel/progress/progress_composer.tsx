// Writing a new progress entry: text, the day it happened, images by paste or drop, AI polish.
import { useEffect, useRef, useState, type DragEvent } from "react";
import { toast } from "sonner";
import { DatePicker } from "@/components/date_picker";
import { ImagePreviewStrip } from "@/components/image_preview_strip";
import { Button } from "@/components/ui/button";
import { OWN_PASTE_ATTR, takeImagePaste } from "@/hooks/use_image_paste";
import { aiOptimizeProgress } from "@/ipc";
import { cn } from "@/lib/cn";
import { errorMessage } from "@/lib/error_text";
import { fileBytes, sortImageFiles } from "@/lib/image_files";
import { useProgressStore } from "@/stores";
import { AcceptRevert, AiButton } from "../ai_suggestion";

interface PendingImage {
  id: string;
  bytes: Uint8Array;
  name: string;
  previewUrl: string;
}

export interface ProgressComposerProps {
  actionId: number;
  actionTitle: string;
  actionNotes: string | null;
  projectName: string | null;
  history: () => string[];
  // Today's UTC date, the date of an entry unless another is picked.
  today: string;
  aiConfigured: boolean;
}

export function ProgressComposer(props: ProgressComposerProps) {
  const { actionId } = props;
  const createProgress = useProgressStore((s) => s.createProgress);
  const uploadImage = useProgressStore((s) => s.uploadImage);
  const [content, setContent] = useState("");
  // A picked date, or none for today's (which moves on with the day while nothing is picked).
  const [picked, setPicked] = useState<string | null>(null);
  const date = picked ?? props.today;
  const [images, setImages] = useState<PendingImage[]>([]);
  const [submitting, setSubmitting] = useState(false);
  const [dragging, setDragging] = useState(false);
  const [polishing, setPolishing] = useState(false);
  const [beforePolish, setBeforePolish] = useState<string | null>(null);
  const box = useRef<HTMLDivElement>(null);
  const current = useRef<PendingImage[]>([]);
  current.current = images;
  // The entry made by a press whose image upload then failed: the next press only retries the
  // images that are still pending, so the entry is never created twice.
  const createdEntry = useRef<number | null>(null);

  useEffect(() => () => current.current.forEach((i) => URL.revokeObjectURL(i.previewUrl)), []);

  const addFiles = async (files: File[]) => {
    const { images: accepted, problems } = sortImageFiles(files);
    problems.forEach((p) => toast.error(p));
    const added: PendingImage[] = [];
    for (const file of accepted) {
      added.push({
        id: crypto.randomUUID(),
        bytes: await fileBytes(file),
        name: file.name || "image.png",
        previewUrl: URL.createObjectURL(file),
      });
    }
    if (added.length) setImages((list) => [...list, ...added]);
  };

  useEffect(() => {
    const onPaste = (e: ClipboardEvent) => {
      if (!box.current?.contains(document.activeElement)) return;
      takeImagePaste(e, Infinity, (files) => void addFiles(files));
    };
    document.addEventListener("paste", onPaste);
    return () => document.removeEventListener("paste", onPaste);
    // addFiles only reads setters and module functions.
  }, []);

  const removeImage = (id: string) => {
    setImages((list) => {
      const img = list.find((i) => i.id === id);
      if (img) URL.revokeObjectURL(img.previewUrl);
      return list.filter((i) => i.id !== id);
    });
  };

  const canSubmit = !submitting && (content.trim() !== "" || images.length > 0);

  const submit = async () => {
    if (!content.trim() && images.length === 0) return;
    setSubmitting(true);
    try {
      if (createdEntry.current === null) {
        const entry = await createProgress(actionId, { content: content.trim(), occurred_at: date });
        createdEntry.current = entry.id;
      }
      for (const img of current.current) {
        await uploadImage(actionId, createdEntry.current, img.bytes, img.name);
        removeImage(img.id);
        current.current = current.current.filter((i) => i.id !== img.id);
      }
      createdEntry.current = null;
      setContent("");
      setImages([]);
      setBeforePolish(null);
      setPicked(null);
    } catch (e) {
      toast.error("添加更新失败: " + errorMessage(e));
    } finally {
      setSubmitting(false);
    }
  };

  const polish = async () => {
    if (!content.trim() || polishing) return;
    setPolishing(true);
    try {
      const reply = await aiOptimizeProgress({
        content: content.trim(),
        actionTitle: props.actionTitle || "",
        actionNotes: props.actionNotes,
        projectName: props.projectName,
        history: props.history(),
      });
      setBeforePolish(content);
      setContent(reply);
    } catch (e) {
      toast.error("AI 优化失败: " + errorMessage(e));
    } finally {
      setPolishing(false);
    }
  };

  const onDrop = (e: DragEvent) => {
    e.preventDefault();
    setDragging(false);
    void addFiles(Array.from(e.dataTransfer.files));
  };

  return (
    <div
      ref={box}
      tabIndex={-1}
      role="group"
      aria-label="添加进度"
      data-drop-zone
      {...{ [OWN_PASTE_ATTR]: "" }}
      onDragEnter={() => setDragging(true)}
      onDragOver={(e) => e.preventDefault()}
      onDragLeave={(e) => {
        if (!box.current?.contains(e.relatedTarget as Node | null)) setDragging(false);
      }}
      onDrop={onDrop}
      className={cn(
        "rounded-lg border p-2",
        dragging ? "border-dashed border-amber-400 bg-amber-50" : "border-stone-200",
      )}
    >
      {dragging ? (
        <p className="py-6 text-center text-sm text-amber-700">释放以添加图片</p>
      ) : (
        <div className="space-y-2">
          <textarea
            rows={2}
            aria-label="进度内容"
            value={content}
            onChange={(e) => setContent(e.target.value)}
            placeholder="添加进度更新..."
            className="w-full resize-none rounded-md border-0 bg-transparent p-1 text-sm text-stone-800 placeholder:text-stone-400 focus:outline-none"
          />
          <div className="flex items-center gap-2 text-xs text-stone-500">
            <span>发生日期:</span>
            <DatePicker compact aria-label="发生日期" value={date} onChange={setPicked} />
          </div>
          <ImagePreviewStrip images={images} onRemove={removeImage} disabled={submitting} />
          {beforePolish !== null && (
            <AcceptRevert
              onAccept={() => setBeforePolish(null)}
              onRevert={() => {
                setContent(beforePolish);
                setBeforePolish(null);
              }}
            />
          )}
          <div className="flex items-center gap-2">
            <span className="flex-1 text-[11px] text-stone-400">支持拖拽或粘贴图片</span>
            {beforePolish === null && (
              <AiButton
                label="AI 润色"
                configured={props.aiConfigured}
                busy={polishing}
                disabled={polishing || !content.trim()}
                onClick={() => void polish()}
              />
            )}
            <Button size="sm" variant="primary" disabled={!canSubmit} onClick={() => void submit()}>
              添加更新
            </Button>
          </div>
        </div>
      )}
    </div>
  );
}
