import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { describe, expect, test } from "vitest";
import { rowIcons } from "./row_icons";

// The library's own table of code points (icon name → code point), shipped beside its font.
const codepoints: Record<string, number> = JSON.parse(
  readFileSync(createRequire(import.meta.url).resolve("lucide-static/font/codepoints.json"), "utf8"),
);

// The code points that the page's font maps to a glyph: its cmap's format 4 subtable.
function mappedCodePoints(font: Buffer): Set<number> {
  const tables = font.readUInt16BE(4);
  let cmap = -1;
  for (let i = 0; i < tables; i++)
    if (font.toString("latin1", 12 + 16 * i, 16 + 16 * i) === "cmap") cmap = font.readUInt32BE(20 + 16 * i);
  if (cmap < 0) throw new Error("no cmap table");
  const out = new Set<number>();
  for (let i = 0, n = font.readUInt16BE(cmap + 2); i < n; i++) {
    const sub = cmap + font.readUInt32BE(cmap + 4 + 8 * i + 4);
    if (font.readUInt16BE(sub) !== 4) continue;
    const segments = font.readUInt16BE(sub + 6) / 2;
    const ends = sub + 14;
    const starts = ends + 2 * segments + 2;
    const deltas = starts + 2 * segments;
    const offsets = deltas + 2 * segments;
    for (let k = 0; k < segments; k++) {
      const [start, end] = [font.readUInt16BE(starts + 2 * k), font.readUInt16BE(ends + 2 * k)];
      const [delta, offset] = [font.readInt16BE(deltas + 2 * k), font.readUInt16BE(offsets + 2 * k)];
      for (let c = start; c <= end && c !== 0xffff; c++) {
        const glyph =
          offset === 0 ? (c + delta) & 0xffff : font.readUInt16BE(offsets + 2 * k + offset + 2 * (c - start));
        if (glyph !== 0) out.add(c);
      }
    }
  }
  return out;
}

describe("row icons", () => {
  const font = mappedCodePoints(readFileSync(new URL("../assets/row_icons.ttf", import.meta.url)));

  // A character that names another icon of the library, or one the page's font lacks, draws the
  // wrong icon or a blank. Each key is the icon's name in the library, in camel case.
  const named = Object.entries(rowIcons).map(([key, glyph]) => [
    key.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`),
    glyph,
  ]);
  test.each(named)("%s is the library's character of that icon, and in the page's font", (name, glyph) => {
    expect(glyph).toHaveLength(1);
    expect(glyph.codePointAt(0)).toBe(codepoints[name]);
    expect(font.has(glyph.codePointAt(0)!)).toBe(true);
  });

  test("the page's font holds the rows' icons and nothing else", () => {
    expect([...font].sort()).toEqual(
      Object.values(rowIcons)
        .map((g) => g.codePointAt(0)!)
        .sort(),
    );
  });
});
