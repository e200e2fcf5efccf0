// The detail panel's sections in the real window: images pasted from the X clipboard into the
// notes and into the progress composer are stored through the program and shown again.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { Key, ProgramWindow, sessionEndTest } from "./harness.mjs";
import { PNG_24X16_AMBER } from "../page_parts.mjs";

const PNG = PNG_24X16_AMBER;

describe("the detail panel's sections in the real window", () => {
  let w;
  const panel = () => w.find("complementary", "任务详情");
  const inPanel = async (role, name, opts = {}) => w.find(role, name, { ...opts, within: await panel() });

  // The image of a stored file name, loaded through the asset protocol: its size, or "refused".
  async function shownSize(fileName) {
    const path = await w.invoke("get_image_path", { fileName });
    return w.session.executeAsyncScript(
      `const [path, done] = arguments;
       const img = new Image();
       img.onload = () => done([img.naturalWidth, img.naturalHeight]);
       img.onerror = () => done("refused");
       img.src = window.__KELMORA__.convertFileSrc(path);`,
      path,
    );
  }

  // The X clipboard holds the PNG for the whole file: one owner, so that no paste meets the
  // window while it is still learning of a new one.
  let clip;
  before(async () => {
    w = await ProgramWindow.start();
    await w.find("heading", "今天");
    clip = await w.clipboardImage(PNG);
  });

  after(async () => {
    clip?.stop();
    await w?.stop();
  });

  test("an image pasted into the notes becomes a notes image of the action", async () => {
    const a = await w.invoke("create_action", { input: { title: "贴到备注" } });
    await w.go("/inbox");
    const r = await w.find("listitem", "贴到备注");
    await (await r.findElement({ xpath: ".//*[normalize-space(text())='贴到备注']" })).click();
    await inPanel("button", "标题: 贴到备注");
    await w.click("group", "备注", { within: await panel() });
    const editor = await w.find("dialog", "编辑备注");
    await (await w.find("textbox", "备注内容", { within: editor })).click();
    await w.press(Key.CONTROL, "v");
    const stored = await w.eventually(async () => {
      const list = await w.invoke("get_action_notes_images", { actionId: a.id });
      return list.length > 0 && list;
    }, "the notes image");
    assert.equal(stored.length, 1);
    assert.deepEqual(await shownSize(stored[0].file_name), [24, 16]);
    await w.press(Key.ESCAPE);
    await w.gone("dialog", "编辑备注");
    await w.find("button", /^查看图片/, { within: await panel() });
    await w.shot("notes_pasted_image");
    assert.deepEqual(await w.problems(), []);
  });

  test("an image pasted into the progress composer goes with the new entry, not to the notes", async () => {
    const a = await w.invoke("create_action", { input: { title: "贴到进度" } });
    await w.go("/inbox");
    const r = await w.find("listitem", "贴到进度");
    await (await r.findElement({ xpath: ".//*[normalize-space(text())='贴到进度']" })).click();
    await inPanel("button", "标题: 贴到进度");
    const composer = await w.find("group", "添加进度", { within: await panel() });
    const text = await w.find("textbox", "进度内容", { within: composer });
    await w.session.executeScript("arguments[0].scrollIntoView({ block: 'center' });", text);
    await w.fill(text, "画好了草图");
    await w.press(Key.CONTROL, "v");
    await w.find("button", "移除图片", { within: composer });
    await w.shot("progress_pasted_image");
    const add = await w.find("button", "添加更新", { within: composer });
    await w.session.executeScript("arguments[0].scrollIntoView({ block: 'center' });", add);
    await add.click();
    const [entry] = await w.eventually(async () => {
      const list = await w.invoke("list_progress", { actionId: a.id });
      return list.length > 0 && list[0].images.length > 0 && list;
    }, "the entry with its image");
    assert.equal(entry.content, "画好了草图");
    assert.equal(entry.images.length, 1);
    assert.deepEqual(await shownSize(entry.images[0].file_name), [24, 16]);
    assert.deepEqual(await w.invoke("get_action_notes_images", { actionId: a.id }), []);
    assert.deepEqual(await w.problems(), []);
  });

  sessionEndTest(() => w);
});
