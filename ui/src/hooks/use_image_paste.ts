// Collects images pasted into an editor so that they can be uploaded as notes images once the
// action exists.
import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { useActionStore } from "@/stores";
import { readClipboardImages, takeImageFiles, uploadInOrder } from "./image_buffer";

export interface BufferedImage {
  id: string;
  file: File;
  previewUrl: string;
}

export interface ImagePasteOptions {
  enabled?: boolean;
  maxImages?: number;
  containerRef?: RefObject<HTMLElement | null>;
}

export function useImagePaste({ enabled = true, maxImages = 10, containerRef }: ImagePasteOptions = {}) {
  const [bufferedImages, setBufferedImages] = useState<BufferedImage[]>([]);
  const [isUploading, setIsUploading] = useState(false);
  const uploadNotesImage = useActionStore((s) => s.uploadNotesImage);
  // The current buffer for event handlers and the clean-up, which outlive a render.
  const current = useRef<BufferedImage[]>([]);
  current.current = bufferedImages;

  useEffect(() => {
    if (!enabled) return;
    const add = (files: File[]) => {
      const room = maxImages - current.current.length;
      if (files.length === 0 || room <= 0) return;
      const added = files.slice(0, room).map((file) => ({
        id: crypto.randomUUID(),
        file,
        previewUrl: URL.createObjectURL(file),
      }));
      current.current = [...current.current, ...added];
      setBufferedImages(current.current);
    };
    const onPaste = (e: ClipboardEvent) => {
      const container = containerRef?.current;
      if (containerRef && (!container || !container.contains(document.activeElement))) return;
      const items = e.clipboardData?.items;
      if (!items) return;
      if (items.length === 0) {
        // WebKitGTK shows no items here; the paste goes on as usual (an image alone inserts
        // nothing) and the images come from the asynchronous clipboard.
        if (!navigator.clipboard?.read) return;
        navigator.clipboard
          .read()
          .then((clip) => readClipboardImages(clip, maxImages - current.current.length))
          .then(add)
          .catch(() => {}); // a clipboard that cannot be read holds no images for us
        return;
      }
      const { hasImages, files } = takeImageFiles(items, maxImages - current.current.length);
      if (!hasImages) return; // a paste of text goes on as usual
      e.preventDefault();
      add(files);
    };
    document.addEventListener("paste", onPaste);
    return () => document.removeEventListener("paste", onPaste);
  }, [enabled, maxImages, containerRef]);

  // Every object address is released when the component goes away.
  useEffect(() => () => current.current.forEach((i) => URL.revokeObjectURL(i.previewUrl)), []);

  const removeImage = useCallback((id: string) => {
    const img = current.current.find((i) => i.id === id);
    if (img) URL.revokeObjectURL(img.previewUrl);
    current.current = current.current.filter((i) => i.id !== id);
    setBufferedImages(current.current);
  }, []);

  const clearImages = useCallback(() => {
    current.current.forEach((i) => URL.revokeObjectURL(i.previewUrl));
    current.current = [];
    setBufferedImages([]);
  }, []);

  const uploadAllImages = useCallback(
    async (actionId: number) => {
      if (current.current.length === 0) return;
      setIsUploading(true);
      try {
        await uploadInOrder(
          current.current,
          (bytes, name) => uploadNotesImage(actionId, bytes, name),
          removeImage,
        );
      } finally {
        setIsUploading(false);
      }
    },
    [uploadNotesImage, removeImage],
  );

  return {
    bufferedImages,
    hasImages: bufferedImages.length > 0,
    removeImage,
    clearImages,
    uploadAllImages,
    isUploading,
  };
}
