import { describe, expect, test } from "vitest";
import {
  freshImages,
  heldImages,
  holdFor,
  pastedImages,
  readClipboardImages,
  takeImageFiles,
  uploadInOrder,
} from "./image_buffer";

describe("pasted-image buffer", () => {
  const item = (type: string, name = "a") => ({
    kind: type ? "file" : "string",
    type,
    getAsFile: () => new File([name], name, { type }),
  });
  const images = (n: number) => Array.from({ length: n }, (_, i) => item("image/png", `p${i}.png`));

  test("a paste of twelve images into an empty buffer keeps the first ten", () => {
    const { hasImages, files } = takeImageFiles(images(12), 10);
    expect(hasImages).toBe(true);
    expect(files.map((f) => f.name)).toEqual(images(10).map((_, i) => `p${i}.png`));
  });

  test("a full buffer takes none, and the paste still counts as one of images", () => {
    expect(takeImageFiles(images(2), 0)).toEqual({ hasImages: true, files: [] });
  });

  test("text on the clipboard is no image, so the paste goes on as usual", () => {
    expect(takeImageFiles([item("text/plain"), item("")], 10)).toEqual({ hasImages: false, files: [] });
  });

  test("the asynchronous clipboard's images become named files, within the room left", async () => {
    const clip = (...types: string[]) => ({
      types,
      getType: async (t: string) => new Blob([t], { type: t }),
    });
    const items = [clip("text/plain", "image/png"), clip("image/svg+xml"), clip("image/jpeg")];
    const files = await readClipboardImages(items, 2);
    expect(files.map((f) => [f.name, f.type, f.size])).toEqual([
      ["image.png", "image/png", 9],
      ["image.svg", "image/svg+xml", 13],
    ]);
    expect(await readClipboardImages([clip("text/plain")], 10)).toEqual([]);
    expect(await readClipboardImages(items, 0)).toEqual([]);
  });

  test.each([
    {
      name: "items with images",
      items: ["text/plain", "image/png"],
      clip: null,
      prevent: true,
      got: ["p.png"],
    },
    { name: "items of text only", items: ["text/plain"], clip: ["image/png"], prevent: null, got: [] },
    {
      name: "no items: the asynchronous clipboard",
      items: [],
      clip: ["image/png"],
      prevent: false,
      got: ["image.png"],
    },
    { name: "no items and a clipboard of text", items: [], clip: ["text/plain"], prevent: false, got: [] },
    { name: "no items and an unreadable clipboard", items: [], clip: "refused", prevent: false, got: [] },
    { name: "no items and no clipboard to read", items: [], clip: undefined, prevent: null, got: [] },
  ] as const)("a paste: $name", async ({ items, clip, prevent, got }) => {
    const data = { items: items.map((t) => item(t, t.startsWith("image/") ? "p.png" : "")) };
    const read =
      clip === undefined
        ? null
        : async () => {
            if (clip === "refused") throw new DOMException("not allowed");
            return (clip ?? []).map((t) => ({
              types: [t],
              getType: async () => new Blob(["x"], { type: t }),
            }));
          };
    const pasted = pastedImages(data, read, 10);
    expect(pasted?.preventDefault ?? null).toBe(prevent);
    expect(((await pasted?.files) ?? []).map((f) => f.name)).toEqual(got);
  });

  test("images whose upload failed are held for their action and never sent with a new capture", () => {
    const buffer: { id: string; heldFor?: number }[] = ["a", "b", "c"].map((id) => ({ id }));
    const held = holdFor(buffer, ["b", "c"], 7);
    expect(freshImages(held).map((i) => i.id)).toEqual(["a"]);
    expect(heldImages(held)).toEqual([
      { id: "b", heldFor: 7 },
      { id: "c", heldFor: 7 },
    ]);
    expect(heldImages(holdFor(held, ["a"], 8)).map((i) => [i.id, i.heldFor])).toEqual([
      ["a", 8],
      ["b", 7],
      ["c", 7],
    ]);
  });

  test("the upload stops at the first failure and leaves the rest buffered", async () => {
    const buffer = ["a", "b", "c"].map((id) => ({ id, file: new File([id], `${id}.png`) }));
    const sent: [number[], string][] = [];
    const removed: string[] = [];
    const upload = async (bytes: Uint8Array, name: string) => {
      if (name === "b.png") throw "Database error: disk full";
      sent.push([[...bytes], name]);
    };
    await expect(uploadInOrder(buffer, upload, (id) => removed.push(id))).rejects.toBe(
      "Database error: disk full",
    );
    expect(sent).toEqual([[[97], "a.png"]]);
    expect(removed).toEqual(["a"]);
  });
});
