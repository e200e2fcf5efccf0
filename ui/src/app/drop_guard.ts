// A file dropped on the page must never make the web view navigate to it. Outside the elements
// marked as drop zones a drag shows "no drop"; a drop anywhere has its default (opening the file)
// prevented once it has bubbled up, after a drop zone's own handler has taken the files.
export const DROP_ZONE_ATTRIBUTE = "data-drop-zone";

function insideDropZone(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest(`[${DROP_ZONE_ATTRIBUTE}]`) !== null;
}

// Installs the guard on a document; returns the function that removes it.
export function installDropGuard(doc: Document = document): () => void {
  const onDragOver = (e: DragEvent) => {
    if (insideDropZone(e.target)) return;
    e.preventDefault();
    if (e.dataTransfer) e.dataTransfer.dropEffect = "none";
  };
  const onDrop = (e: DragEvent) => e.preventDefault();
  doc.addEventListener("dragover", onDragOver);
  doc.addEventListener("drop", onDrop);
  return () => {
    doc.removeEventListener("dragover", onDragOver);
    doc.removeEventListener("drop", onDrop);
  };
}
