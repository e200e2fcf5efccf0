// The logic of the pasted-image buffer, apart from React and the DOM so that it can be tested.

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
  upload: (bytes: number[], name: string) => Promise<unknown>,
  remove: (id: string) => void,
): Promise<void> {
  for (const img of images) {
    const bytes = Array.from(new Uint8Array(await img.file.arrayBuffer()));
    await upload(bytes, img.file.name);
    remove(img.id);
  }
}
