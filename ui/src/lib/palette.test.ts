import { describe, expect, test } from "vitest";
import { paletteColor, COLOR_PALETTE } from "./palette";

describe("palette", () => {
  test("the ten keys in picker order", () => {
    expect(COLOR_PALETTE.map((e) => e.key)).toEqual([
      "stone",
      "red",
      "orange",
      "amber",
      "green",
      "cyan",
      "blue",
      "purple",
      "pink",
      "rose",
    ]);
  });
  test.each(["", null, undefined, "#6B7280", "teal"])("%s falls back to blue", (key) => {
    expect(paletteColor(key).key).toBe("blue");
  });
  test("a listed key gives its own entry", () => expect(paletteColor("rose").label).toBe("玫瑰"));
});
