// The pictures attached to an action's notes: picked, dropped or pasted anywhere in the page
// while the block is shown, viewed in a lightbox.
import { useEffect, useRef, useState, type DragEvent } from "react";
import { ImagePlus, Plus, X } from "lucide-react";
import { toast } from "sonner";
import { ImageLightbox } from "@/components/image_lightbox";
import { ImageTile } from "@/components/image_tile";
import { OWN_PASTE_ATTR, takeImagePaste } from "@/hooks/use_image_paste";
import { useImageUrls } from "@/hooks/use_image_urls";
import { cn } from "@/lib/cn";
import { fileBytes, sortImageFiles } from "@/lib/image_files";
import { selectNotesImagesOf, useNotesImageStore } from "@/stores";
import { Button } from "@/components/ui/button";

export function NotesImages({ actionId }: { actionId: number }) {
  const images = useNotesImageStore(selectNotesImagesOf(actionId));
  const fetchNotesImages = useNotesImageStore((s) => s.fetchNotesImages);
  const uploadNotesImage = useNotesImageStore((s) => s.uploadNotesImage);
  const deleteNotesImage = useNotesImageStore((s) => s.deleteNotesImage);
  const urls = useImageUrls(images.map((i) => i.file_name));
  const [dragging, setDragging] = useState(false);
  const [lightbox, setLightbox] = useState<number | null>(null);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    fetchNotesImages(actionId).catch((e) => console.error("Failed to load notes images:", e));
  }, [actionId, fetchNotesImages]);

  // Refused files are named before anything is sent; the first failed upload ends the set.
  const upload = useRef<(files: File[]) => Promise<void>>(async () => {});
  upload.current = async (files: File[]) => {
    const { images: accepted, problems } = sortImageFiles(files);
    problems.forEach((p) => toast.error(p));
    try {
      for (const file of accepted) await uploadNotesImage(actionId, await fileBytes(file), file.name);
    } catch (e) {
      console.error("Failed to upload notes image:", e);
    }
  };

  useEffect(() => {
    const onPaste = (e: ClipboardEvent) => {
      // A paste while the focus is inside an element that takes pastes itself is left to it.
      if (document.activeElement?.closest(`[${OWN_PASTE_ATTR}]`)) return;
      takeImagePaste(e, Infinity, (files) => void upload.current(files));
    };
    document.addEventListener("paste", onPaste);
    return () => document.removeEventListener("paste", onPaste);
  }, []);

  const onDrop = (e: DragEvent) => {
    e.preventDefault();
    setDragging(false);
    void upload.current(Array.from(e.dataTransfer.files));
  };

  const pick = () => input.current?.click();
  const shownUrls = images.map((i) => urls[i.file_name] ?? "");

  return (
    <div
      data-drop-zone
      aria-label="备注图片"
      role="group"
      onDragOver={(e) => {
        e.preventDefault();
        setDragging(true);
      }}
      onDragLeave={() => setDragging(false)}
      onDrop={onDrop}
      className="relative mt-2"
    >
      <input
        ref={input}
        type="file"
        accept="image/*"
        multiple
        hidden
        aria-label="选择备注图片"
        onChange={(e) => {
          const files = Array.from(e.target.files ?? []);
          e.target.value = "";
          void upload.current(files);
        }}
      />
      {images.length === 0 && !dragging ? (
        <Button variant="hint" size="text" className="flex gap-1.5 text-xs" onClick={pick}>
          <ImagePlus className="size-3.5" aria-hidden />
          添加图片，或拖拽、粘贴
        </Button>
      ) : (
        <ul className="flex flex-wrap gap-2">
          {images.map((img, i) => (
            <li key={img.id} className="group relative size-16">
              <ImageTile url={urls[img.file_name]} name={img.original_name} onOpen={() => setLightbox(i)} />
              <Button
                variant="remove"
                className="absolute -top-1.5 -right-1.5 size-5 p-0 shadow"
                aria-label="删除图片"
                onClick={(e) => {
                  e.stopPropagation();
                  deleteNotesImage(actionId, img.id, img.file_name).catch((err) =>
                    console.error("Failed to delete notes image:", err),
                  );
                }}
              >
                <X className="size-3" aria-hidden />
              </Button>
            </li>
          ))}
          <li>
            <Button variant="dashed" className="size-16 p-0" onClick={pick} aria-label="添加图片">
              <Plus className="size-5" aria-hidden />
            </Button>
          </li>
        </ul>
      )}
      {dragging && (
        <div
          className={cn(
            "pointer-events-none absolute inset-0 flex min-h-16 items-center justify-center rounded-md",
            "border-2 border-dashed border-amber-400 bg-amber-50/90 text-sm text-amber-700",
          )}
        >
          释放以上传图片
        </div>
      )}
      <ImageLightbox
        open={lightbox !== null}
        index={lightbox ?? 0}
        urls={shownUrls}
        onClose={() => setLightbox(null)}
      />
    </div>
  );
}
