// Which files may be uploaded as notes or progress images, checked before any byte is sent.

export const MAX_IMAGE_BYTES = 20 * 1024 * 1024;

export interface FileLike {
  name: string;
  type: string;
  size: number;
}

// Null for an acceptable image, else the message that says why the file is refused.
export function imageFileProblem(file: FileLike): string | null {
  const name = file.name || "image";
  if (!file.type.startsWith("image/")) return `不是图片，未上传: ${name}`;
  if (file.size > MAX_IMAGE_BYTES) return `图片超过 20 MB，未上传: ${name}`;
  return null;
}

// Splits files into the acceptable images (in order) and the messages for the refused ones.
export function sortImageFiles<F extends FileLike>(files: readonly F[]): { images: F[]; problems: string[] } {
  const images: F[] = [];
  const problems: string[] = [];
  for (const f of files) {
    const problem = imageFileProblem(f);
    if (problem) problems.push(problem);
    else images.push(f);
  }
  return { images, problems };
}

// A file's bytes for the upload commands (the transport sends them as their list of numbers).
export async function fileBytes(file: Blob): Promise<Uint8Array> {
  return new Uint8Array(await file.arrayBuffer());
}
