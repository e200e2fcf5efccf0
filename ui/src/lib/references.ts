// How a reference is named and which addresses a link reference accepts.

export interface NamedReference {
  ref_type: string;
  path: string;
  title: string | null;
}

// The title; else a link's host name, or the last part of a path.
export function referenceDisplayName(ref: NamedReference): string {
  if (ref.title) return ref.title;
  if (ref.ref_type === "url") {
    try {
      return new URL(ref.path).hostname || ref.path;
    } catch {
      return ref.path;
    }
  }
  const last = ref.path.slice(ref.path.lastIndexOf("/") + 1);
  return last || ref.path;
}

// Whether a text parses as an absolute address (any scheme).
export function isAbsoluteUrl(text: string): boolean {
  try {
    new URL(text);
    return true;
  } catch {
    return false;
  }
}

// Link references are web pages only: an absolute http or https address.
export function isWebUrl(text: string): boolean {
  try {
    const url = new URL(text);
    return (url.protocol === "http:" || url.protocol === "https:") && url.host !== "";
  } catch {
    return false;
  }
}
