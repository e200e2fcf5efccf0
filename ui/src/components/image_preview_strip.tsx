// Thumbnails of pasted images waiting to be uploaded, each with a remove button.
import { X } from "lucide-react";
import { Button } from "@/components/ui/button";

export interface PreviewImage {
  id: string;
  previewUrl: string;
}

export interface ImagePreviewStripProps {
  images: readonly PreviewImage[];
  onRemove: (id: string) => void;
  disabled?: boolean;
}

export function ImagePreviewStrip({ images, onRemove, disabled = false }: ImagePreviewStripProps) {
  if (images.length === 0) return null;
  return (
    <ul className="flex flex-wrap gap-2">
      {images.map((img) => (
        <li
          key={img.id}
          className="group relative size-14 overflow-hidden rounded-md border border-stone-200"
        >
          <img src={img.previewUrl} alt="preview" className="size-full object-cover" />
          {!disabled && (
            <Button
              variant="remove"
              className="absolute top-0.5 right-0.5 size-4"
              aria-label="移除图片"
              onClick={() => onRemove(img.id)}
            >
              <X className="size-3" aria-hidden />
            </Button>
          )}
        </li>
      ))}
    </ul>
  );
}
