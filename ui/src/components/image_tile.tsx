// A square thumbnail of a stored image that opens the viewer; a placeholder icon until its
// address is known. The image loads as it comes near the view: a long log's images, each decoded
// at its full size, would otherwise all be decoded at each opening of the panel.
import { ImageIcon } from "lucide-react";

export function ImageTile({
  url,
  name,
  onOpen,
}: {
  url: string | undefined;
  name: string | null;
  onOpen: () => void;
}) {
  const alt = name || "image";
  return (
    <button
      type="button"
      aria-label={`查看图片 ${alt}`}
      onClick={(e) => {
        e.stopPropagation();
        onOpen();
      }}
      className="flex size-16 items-center justify-center overflow-hidden rounded-md border border-stone-200 bg-stone-50"
    >
      {url ? (
        <img src={url} alt={alt} loading="lazy" decoding="async" className="size-full object-cover" />
      ) : (
        <ImageIcon className="size-5 text-stone-300" aria-hidden />
      )}
    </button>
  );
}
