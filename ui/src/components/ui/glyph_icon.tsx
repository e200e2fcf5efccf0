import { cn } from "@/lib/cn";

type GlyphIconProps = {
  // The icon's character in the icon font (see `glyph-icon` in index.css).
  glyph: string;
  // Its square's side in pixels.
  size: number;
  className?: string;
  // Named icons (a status shown by its icon alone) are images to assistive technology; the rest
  // are decoration.
  label?: string;
};

// An icon as one character of the icon font, in the text colour. Rows of long lists use it: an
// inline SVG is a document of its own (up to eight elements an icon) that the engine lays out
// and paints with each row that scrolls in, where a character comes from the font's cache. The
// character is generated content, so it is in no text of the page.
export function GlyphIcon({ glyph, size, className, label }: GlyphIconProps) {
  return (
    <span
      className={cn("glyph-icon", className)}
      style={{ fontSize: size, width: size, height: size }}
      data-glyph={glyph}
      {...(label ? { role: "img", "aria-label": label } : { "aria-hidden": true })}
    />
  );
}
