// The logic of the pasted-image buffer, apart from React and the DOM so that it can be tested.
import { fileBytes } from "@/lib/image_files";

// The image files of a clipboard, in clipboard order, at most `room` of them.
export function takeImageFiles(
  items: ArrayLike<{ kind: string; type: string; getAsFile(): File | null }>,
  room: number,
): { hasImages: boolean; files: File[] } {
  const images = Array.from(items).filter((i) => i.kind === "file" && i.type.startsWith("image/"));
  const files: File[] = [];
  for (const item of images) {
    if (files.length >= Math.max(0, room)) break;
    const f = item.getAsFile();
    if (f) files.push(f);
  }
  return { hasImages: images.length > 0, files };
}

// The images of the asynchronous clipboard as files, at most `room` of them. WebKitGTK lists no
// items in a paste event's clipboard data (its text is still readable with getData), while its
// asynchronous clipboard, read during the paste's user activation, holds the images.
export async function readClipboardImages(
  items: readonly { types: readonly string[]; getType(type: string): Promise<Blob> }[],
  room: number,
): Promise<File[]> {
  const files: File[] = [];
  for (const item of items) {
    for (const type of item.types.filter((t) => t.startsWith("image/"))) {
      if (files.length >= Math.max(0, room)) return files;
      const blob = await item.getType(type);
      files.push(new File([blob], `image.${type.slice("image/".length).split(/[+;]/)[0]}`, { type }));
    }
  }
  return files;
}

// Uploads the images one after another, removing each from the buffer once it is stored. The
// first failure ends the run and is rethrown; the images not yet stored stay buffered.
export async function uploadInOrder<I extends { id: string; file: File }>(
  images: readonly I[],
  upload: (bytes: Uint8Array, name: string) => Promise<unknown>,
  remove: (id: string) => void,
): Promise<void> {
  for (const img of images) {
    await upload(await fileBytes(img.file), img.file.name);
    remove(img.id);
  }
}

// What a paste brings for an image buffer: null when it holds no images for us (a paste of text
// goes on as usual); else the files, and whether the event's default must be prevented. The
// images come from the event's clipboard items, or, where the event lists no items at all (as
// WebKitGTK's do), from the asynchronous clipboard, read within the paste's activation; a
// clipboard that cannot be read holds no images.
export function pastedImages(
  data: { items: ArrayLike<{ kind: string; type: string; getAsFile(): File | null }> } | null,
  readClipboard:
    (() => Promise<readonly { types: readonly string[]; getType(type: string): Promise<Blob> }[]>) | null,
  room: number,
): { preventDefault: boolean; files: Promise<File[]> } | null {
  if (!data) return null;
  if (data.items.length === 0) {
    if (!readClipboard) return null;
    const files = readClipboard()
      .then((clip) => readClipboardImages(clip, room))
      .catch(() => []);
    return { preventDefault: false, files };
  }
  const { hasImages, files } = takeImageFiles(data.items, room);
  return hasImages ? { preventDefault: true, files: Promise.resolve(files) } : null;
}

// A buffered image whose upload to the action its capture created failed is held for that action:
// it is retried for that action only, never sent with a later capture.
export interface HeldFor {
  heldFor?: number;
}

export const freshImages = <I extends HeldFor>(list: readonly I[]): I[] =>
  list.filter((i) => i.heldFor === undefined);

export const heldImages = <I extends HeldFor>(list: readonly I[]): I[] =>
  list.filter((i) => i.heldFor !== undefined);

// After a failed upload: the images of `ids` still buffered are held for `actionId`.
export function holdFor<I extends HeldFor & { id: string }>(
  list: readonly I[],
  ids: readonly string[],
  actionId: number,
): I[] {
  return list.map((i) => (ids.includes(i.id) ? { ...i, heldFor: actionId } : i));
}
