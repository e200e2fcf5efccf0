import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { describe, expect, test } from "vitest";
import { rowIcons } from "./row_icons";

// The font's own table of code points (icon name → code point), shipped beside the font.
const codepoints: Record<string, number> = JSON.parse(
  readFileSync(createRequire(import.meta.url).resolve("lucide-static/font/codepoints.json"), "utf8"),
);

describe("row icons", () => {
  // A character that names another icon of the font, or none, draws the wrong icon or a blank.
  test.each([
    ["calendar", rowIcons.calendar],
    ["check", rowIcons.check],
    ["chevron-down", rowIcons.chevronDown],
    ["chevron-right", rowIcons.chevronRight],
    ["circle-alert", rowIcons.circleAlert],
    ["circle-check", rowIcons.circleCheck],
    ["clock", rowIcons.clock],
    ["ellipsis", rowIcons.ellipsis],
    ["flame", rowIcons.flame],
    ["folder", rowIcons.folder],
    ["grip-vertical", rowIcons.gripVertical],
    ["list-checks", rowIcons.listChecks],
    ["play", rowIcons.play],
  ])("%s is the font's character of that icon", (name, glyph) => {
    expect(glyph.codePointAt(0)).toBe(codepoints[name]);
    expect(glyph).toHaveLength(1);
  });
});
