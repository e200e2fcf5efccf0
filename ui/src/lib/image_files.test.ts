import { describe, expect, test } from "vitest";
import { fileBytes, sortImageFiles, MAX_IMAGE_BYTES } from "./image_files";

describe("image files", () => {
  test("refuses what is not an image or too large, keeping the order of the rest", async () => {
    const files = [
      { name: "a.png", type: "image/png", size: 10 },
      { name: "notes.txt", type: "text/plain", size: 10 },
      { name: "big.jpg", type: "image/jpeg", size: MAX_IMAGE_BYTES + 1 },
      { name: "b.gif", type: "image/gif", size: MAX_IMAGE_BYTES },
    ];
    const { images, problems } = sortImageFiles(files);
    expect(images.map((f) => f.name)).toEqual(["a.png", "b.gif"]);
    expect(problems).toEqual(["不是图片，未上传: notes.txt", "图片超过 20 MB，未上传: big.jpg"]);
    expect([...(await fileBytes(new Blob([new Uint8Array([0, 137, 255])])))]).toEqual([0, 137, 255]);
  });
});
