import { describe, expect, test } from "vitest";
import { projectIconKind } from "./project_icon";

describe("project icon text", () => {
  test.each([
    [null, { kind: "none" }],
    ["", { kind: "none" }],
    ["image:3f2a.png", { kind: "logo", fileName: "3f2a.png" }],
    ["🚀", { kind: "emoji", emoji: "🚀" }],
    ["Image:x.png", { kind: "emoji", emoji: "Image:x.png" }],
  ])("%j", (icon, kind) => expect(projectIconKind(icon)).toEqual(kind));
});
