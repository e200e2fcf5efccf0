// Collects images pasted into an editor so that they can be uploaded as notes images once the
// action exists.
import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { useNotesImageStore } from "@/stores";
import { freshImages, heldImages, holdFor, pastedImages, uploadInOrder } from "./image_buffer";

export interface BufferedImage {
  id: string;
  file: File;
  previewUrl: string;
  // The action whose capture took the image and whose upload of it failed.
  heldFor?: number;
}

export interface ImagePasteOptions {
  enabled?: boolean;
  maxImages?: number;
  containerRef?: RefObject<HTMLElement | null>;
}

// Elements that take image pastes themselves (the capture forms, the progress composer, the
// quick-capture dialog) carry this attribute; the notes images leave a paste alone while the focus
// is inside one, so that a paste goes to the one place that has the focus.
export const OWN_PASTE_ATTR = "data-own-image-paste";

// The asynchronous clipboard of the page, where it can be read.
export function clipboardReader() {
  return navigator.clipboard?.read ? () => navigator.clipboard.read() : null;
}

// Takes the images of a paste event (see `pastedImages`): `add` receives the files, once read.
export function takeImagePaste(e: ClipboardEvent, room: number, add: (files: File[]) => void): void {
  const pasted = pastedImages(e.clipboardData, clipboardReader(), room);
  if (!pasted) return;
  if (pasted.preventDefault) e.preventDefault();
  void pasted.files.then((files) => files.length > 0 && add(files));
}

export function useImagePaste({ enabled = true, maxImages = 10, containerRef }: ImagePasteOptions = {}) {
  const [images, setImages] = useState<BufferedImage[]>([]);
  const [isUploading, setIsUploading] = useState(false);
  const uploadNotesImage = useNotesImageStore((s) => s.uploadNotesImage);
  // The current buffer for event handlers and the clean-up, which outlive a render.
  const current = useRef<BufferedImage[]>([]);
  current.current = images;
  const put = (list: BufferedImage[]) => {
    current.current = list;
    setImages(list);
  };
  const putRef = useRef(put);
  putRef.current = put;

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
      putRef.current([...current.current, ...added]);
    };
    const onPaste = (e: ClipboardEvent) => {
      const container = containerRef?.current;
      if (containerRef && (!container || !container.contains(document.activeElement))) return;
      takeImagePaste(e, maxImages - current.current.length, add);
    };
    document.addEventListener("paste", onPaste);
    return () => document.removeEventListener("paste", onPaste);
  }, [enabled, maxImages, containerRef]);

  // Every object address is released when the component goes away.
  useEffect(() => () => current.current.forEach((i) => URL.revokeObjectURL(i.previewUrl)), []);

  const removeImage = useCallback((id: string) => {
    const img = current.current.find((i) => i.id === id);
    if (img) URL.revokeObjectURL(img.previewUrl);
    putRef.current(current.current.filter((i) => i.id !== id));
  }, []);

  const clearImages = useCallback(() => {
    current.current.forEach((i) => URL.revokeObjectURL(i.previewUrl));
    putRef.current([]);
  }, []);

  // Uploads the images buffered for a new capture to its action. On a failure the rest are held
  // for that action (see retryHeldImages) and the failure is rethrown.
  const uploadAllImages = useCallback(
    async (actionId: number) => {
      const batch = freshImages(current.current);
      if (batch.length === 0) return;
      setIsUploading(true);
      try {
        await uploadInOrder(batch, (bytes, name) => uploadNotesImage(actionId, bytes, name), removeImage);
      } catch (e) {
        putRef.current(
          holdFor(
            current.current,
            batch.map((i) => i.id),
            actionId,
          ),
        );
        throw e;
      } finally {
        setIsUploading(false);
      }
    },
    [uploadNotesImage, removeImage],
  );

  // Uploads every held image to the action it is held for; the first failure ends the run and is
  // rethrown, the images not yet stored stay held.
  const retryHeldImages = useCallback(async () => {
    const held = heldImages(current.current);
    if (held.length === 0) return;
    setIsUploading(true);
    try {
      for (const img of held) {
        const actionId = img.heldFor;
        if (actionId === undefined) continue;
        await uploadInOrder([img], (bytes, name) => uploadNotesImage(actionId, bytes, name), removeImage);
      }
    } finally {
      setIsUploading(false);
    }
  }, [uploadNotesImage, removeImage]);

  const bufferedImages = freshImages(images);
  return {
    bufferedImages,
    heldImages: heldImages(images),
    hasImages: bufferedImages.length > 0,
    removeImage,
    clearImages,
    uploadAllImages,
    retryHeldImages,
    isUploading,
  };
}
