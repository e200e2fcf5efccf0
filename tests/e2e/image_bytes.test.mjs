// An image's bytes from the page to the images folder, byte for byte: a dropped notes image large
// enough to be read apart from the call's value tree, with every byte value in it; bytes given as
// a Uint8Array or as a list; a refused list writes no file.
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { eventually, pageSession } from "./harness.mjs";
import { detailPanel } from "./page_parts.mjs";

// The same bytes on both sides: every value 0..255, in an order that is no simple count.
const SIZE = 256 * 1024 + 17;
const byteAt = (i) => (Math.imul(i, 2654435761) >>> 24) ^ (i & 0xff);
const expected = () => Buffer.from(Uint8Array.from({ length: SIZE }, (_, i) => byteAt(i)));

describe("image bytes from the page", () => {
  const problems = [];
  let s;
  pageSession(problems, (v) => (s = v));

  const panel = () => detailPanel(s.page);
  const imagesDir = () => join(s.bridge.dataDir, "images");
  const stored = (name) => readFileSync(join(imagesDir(), name));

  async function openAction(title) {
    await s.page.goto(`${s.bridge.url}/inbox`);
    await s.page.getByRole("listitem", { name: title, exact: true }).getByText(title, { exact: true }).click();
    await panel().getByRole("button", { name: `标题: ${title}` }).waitFor();
  }

  // Makes the file in the page, so the test's bytes never pass through the driver as numbers.
  const fileScript = `(name) => {
    const byteAt = ${byteAt.toString()};
    const bytes = new Uint8Array(${SIZE});
    for (let i = 0; i < bytes.length; i++) bytes[i] = byteAt(i);
    return new File([bytes], name, { type: "image/png" });
  }`;

  test("a dropped notes image is stored exactly as the file holds it", async () => {
    const a = await s.call("create_action", { input: { title: "大图任务" } });
    await openAction("大图任务");
    await panel().getByRole("group", { name: "备注图片" }).evaluate((el, script) => {
      const dt = new DataTransfer();
      dt.items.add(eval(script)("大图.png"));
      el.dispatchEvent(new DragEvent("dragover", { dataTransfer: dt, bubbles: true, cancelable: true }));
      el.dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
    }, fileScript);
    await panel().getByRole("img", { name: "大图.png" }).waitFor();
    const [image] = await s.call("get_action_notes_images", { actionId: a.id });
    assert.equal(image.original_name, "大图.png");
    assert.ok(stored(image.file_name).equals(expected()), "the stored file differs from the dropped one");
    assert.deepEqual(problems.filter((p) => !p.includes("Failed to load resource")), []);
  });

  test("bytes from a Uint8Array reach the command; a refused list writes no file", async () => {
    const count = () => (existsSync(imagesDir()) ? readdirSync(imagesDir()).length : 0);
    const invoke = (args) =>
      s.page.evaluate(async (a) => {
        const imageData = a.typed ? new Uint8Array(4096) : [...new Uint8Array(4096), a.last];
        try {
          await window.__KELMORA__.invoke("upload_progress_image", { progressId: 999, imageData });
          return "accepted";
        } catch (e) {
          return e;
        }
      }, args);
    // No such progress entry: the bytes were decoded, then the row refused.
    assert.equal(await invoke({ typed: true }), "Database error: FOREIGN KEY constraint failed");
    const before = count();
    assert.equal(
      await invoke({ typed: false, last: 256 }),
      "invalid args `imageData` for command `upload_progress_image`: invalid value: integer `256`, expected u8",
    );
    assert.equal(count(), before);
  });
});
