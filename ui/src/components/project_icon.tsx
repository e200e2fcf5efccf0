// A project's icon: an emoji, a logo image from the logos folder, or a dot in its colour.
import { useEffect, useState } from "react";
import { convertFileSrc, getLogoPath, projectLogoExists } from "@/ipc";
import { cn } from "@/lib/cn";
import { paletteColor } from "@/lib/palette";

export type ProjectIconSize = "sm" | "md" | "lg";

const sizes = {
  sm: { box: "size-5", text: "text-sm", dot: "size-3" },
  md: { box: "size-7", text: "text-lg", dot: "size-3.5" },
  lg: { box: "size-10", text: "text-xl", dot: "size-4" },
} as const;

export const LOGO_PREFIX = "image:";

// The three forms of a project's icon text.
export type ProjectIconKind =
  { kind: "none" } | { kind: "logo"; fileName: string } | { kind: "emoji"; emoji: string };

export function projectIconKind(icon: string | null | undefined): ProjectIconKind {
  if (!icon) return { kind: "none" };
  if (icon.startsWith(LOGO_PREFIX)) return { kind: "logo", fileName: icon.slice(LOGO_PREFIX.length) };
  return { kind: "emoji", emoji: icon };
}

export interface ProjectIconProps {
  icon: string | null | undefined;
  color: string | null | undefined;
  size?: ProjectIconSize;
  className?: string;
}

async function readLogoSrc(fileName: string): Promise<string | null> {
  if (!(await projectLogoExists(fileName))) return null;
  return convertFileSrc(await getLogoPath(fileName), "asset");
}

// A logo's file name is new for every stored logo, so what it resolves to holds for the page's
// lifetime: every icon of one logo (a row, a heading, a dropdown) asks the backend once. A failed
// read is not kept.
const logoSrcs = new Map<string, Promise<string | null>>();
function logoSrc(fileName: string): Promise<string | null> {
  let src = logoSrcs.get(fileName);
  if (!src) {
    src = readLogoSrc(fileName);
    src.catch(() => logoSrcs.delete(fileName));
    logoSrcs.set(fileName, src);
  }
  return src;
}

function useLogoSrc(fileName: string | null): string | null {
  const [src, setSrc] = useState<{ fileName: string; src: string } | null>(null);
  useEffect(() => {
    if (!fileName) return;
    let live = true;
    // A logo file that is gone is never asked of the asset protocol (which would log a refusal
    // on every draw): the icon shows the dot.
    logoSrc(fileName).then(
      (found) => live && setSrc(found === null ? null : { fileName, src: found }),
      () => live && setSrc(null),
    );
    // An answer that arrives after the widget has gone is ignored.
    return () => {
      live = false;
    };
  }, [fileName]);
  return src && src.fileName === fileName ? src.src : null;
}

export function ProjectIcon({ icon, color, size = "md", className }: ProjectIconProps) {
  const kind = projectIconKind(icon);
  const src = useLogoSrc(kind.kind === "logo" ? kind.fileName : null);
  const [failed, setFailed] = useState<string | null>(null);
  const s = sizes[size];

  if (kind.kind === "emoji")
    return (
      <span
        className={cn(
          "inline-flex shrink-0 items-center justify-center leading-none",
          s.box,
          s.text,
          className,
        )}
      >
        {kind.emoji}
      </span>
    );
  if (kind.kind === "logo" && src && failed !== src)
    return (
      <span className={cn("inline-flex shrink-0 overflow-hidden rounded-md bg-logo-plate", s.box, className)}>
        <img src={src} alt="project logo" className="size-full object-cover" onError={() => setFailed(src)} />
      </span>
    );
  return (
    <span className={cn("inline-flex shrink-0 items-center justify-center", s.box, className)}>
      <span className={cn("rounded-full", s.dot, paletteColor(color).bg)} aria-hidden />
    </span>
  );
}
