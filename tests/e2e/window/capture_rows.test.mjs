// Capture, action rows and the detail panel in the real window; every result is read back from
// the backend through the program's own transport.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { Key, ProgramWindow, sessionEndTest } from "./harness.mjs";
import { PNG_24X16_AMBER } from "../page_parts.mjs";

describe("capture, rows and the detail panel in the real window", () => {
  let w;
  const actions = () => w.invoke("list_actions", { filter: null });
  const byTitle = async (title) => (await actions()).find((a) => a.title === title);
  const create = (title, extra = {}) => w.invoke("create_action", { input: { title, ...extra } });
  const statusIs = (title, status) => w.eventually(async () => (await byTitle(title))?.status === status, `${title}: ${status}`);

  const dialog = (name = "快速记录") => w.find("dialog", name);
  const row = (title) => w.find("listitem", title);
  const panel = () => w.find("complementary", "任务详情");
  const inPanel = async (role, name, opts = {}) => w.find(role, name, { ...opts, within: await panel() });

  async function openInbox() {
    await w.go("/inbox");
    await w.find("heading", "收件箱");
  }

  async function rowMenu(title, entry) {
    await w.click("button", `更多操作：${title}（打开操作菜单）`, { within: await row(title) });
    await w.click("menuitem", entry);
  }

  async function openPanel(title) {
    await w.clearToasts();
    const r = await row(title);
    await (await r.findElement({ xpath: `.//*[normalize-space(text())='${title}']` })).click();
    await inPanel("button", `标题: ${title}`);
  }

  before(async () => {
    w = await ProgramWindow.start();
    await w.find("heading", "今天");
  });

  after(async () => {
    await w?.stop();
  });

  describe("quick capture lands the action in the inbox", () => {
    const single = async (title) => {
      const d = await dialog();
      await w.click("button", "单条", { within: d });
      const input = await w.find("textbox", "你在想什么？按 Enter 记录...", { within: d });
      await w.fill(input, title);
      await input.sendKeys(Key.ENTER);
      await w.gone("dialog", "快速记录");
      await w.toast("已添加到收件箱");
      const stored = await w.eventually(() => byTitle(title), title);
      assert.equal(stored.status, "inbox");
      assert.equal(stored.project_id, null);
      await row(title);
    };

    test("by the shortcut, from inside a text field", async () => {
      await openInbox();
      await (await w.find("textbox", "添加到收件箱...")).click();
      await w.press(Key.CONTROL, "n");
      await dialog();
      await w.shot("quick_capture");
      await single("买牛奶");
      assert.deepEqual(await w.problems(), []);
    });

    test("by the sidebar button; Escape closes it", async () => {
      await w.click("button", /快速记录/);
      await dialog();
      await w.press(Key.ESCAPE);
      await w.gone("dialog", "快速记录");
      await w.click("button", /快速记录/);
      await single("给房东打电话");
    });

    test("the row's quick add field", async () => {
      const input = await w.find("textbox", "添加到收件箱...");
      await w.fill(input, "  修自行车  ");
      await input.sendKeys(Key.ENTER);
      await row("修自行车");
      assert.equal((await byTitle("修自行车")).status, "inbox");
      await w.shot("inbox_rows");
      assert.deepEqual(await w.problems(), []);
    });
  });

  describe("an image pasted into the quick add field", () => {
    const png = PNG_24X16_AMBER;

    test("is stored with the new action and shown through asset://", async () => {
      await openInbox();
      const input = await w.find("textbox", "添加到收件箱...");
      await input.click();
      const clip = await w.clipboardImage(png);
      try {
        await w.press(Key.CONTROL, "v");
        await w.find("button", "移除图片");
      } finally {
        clip.stop();
      }
      await w.fill(input, "带图片的任务");
      await w.shot("pasted_image");
      await input.sendKeys(Key.ENTER);
      await w.toast("已添加到收件箱");
      const a = await w.eventually(() => byTitle("带图片的任务"), "the action");
      const images = await w.eventually(async () => {
        const list = await w.invoke("get_action_notes_images", { actionId: a.id });
        return list.length > 0 && list;
      }, "the stored image");
      assert.equal(images.length, 1);
      await w.gone("button", "移除图片");
      const path = await w.invoke("get_image_path", { fileName: images[0].file_name });
      const load = (p) =>
        w.session.executeAsyncScript(
          `const [path, done] = arguments;
           const img = new Image();
           img.onload = () => done([img.naturalWidth, img.naturalHeight]);
           img.onerror = () => done("refused");
           img.src = window.__KELMORA__.convertFileSrc(path);`,
          p,
        );
      assert.deepEqual(await load(path), [24, 16]);
      // Nothing outside the data directory is served.
      assert.equal(await load(join(w.home, "clipboard.png")), "refused");
      assert.deepEqual(await w.problems(), []);
    });
  });

  describe("the row menu changes the status", () => {
    let person;
    before(async () => {
      person = await w.invoke("create_person", { input: { name: "李雷" } });
      for (const t of ["菜单可行动", "菜单完成", "菜单等待", "菜单阻塞", "菜单删除"]) await create(t);
      await openInbox();
    });

    test("mark actionable by the menu, done by the row's circle", async () => {
      await rowMenu("菜单可行动", "标记可行动");
      await w.toast("已标记为可行动");
      await statusIs("菜单可行动", "ready");
      await w.click("checkbox", "标记为完成：菜单完成", { within: await row("菜单完成") });
      await statusIs("菜单完成", "done");
    });

    test("waiting for a person through the dialog", async () => {
      await rowMenu("菜单等待", "标记等待某人");
      const d = await dialog("标记等待某人");
      await w.click("radio", "李雷", { within: d });
      await w.click("button", "标记为等待", { within: d });
      await w.toast("已标记为等待");
      await statusIs("菜单等待", "waiting");
      assert.equal((await byTitle("菜单等待")).waiting_for_person_id, person.id);
    });

    test("a blocker through the dialog", async () => {
      await rowMenu("菜单阻塞", "标记为阻塞");
      const d = await dialog("标记为阻塞");
      await w.fill(await w.find("textbox", "描述", { within: d }), "等供应商报价");
      await w.shot("blocker_dialog");
      await w.click("button", "标记为阻塞", { within: d });
      await w.toast("已标记为阻塞");
      await statusIs("菜单阻塞", "blocked");
      const a = await byTitle("菜单阻塞");
      const blockers = await w.invoke("list_blockers_for_action", { actionId: a.id });
      assert.deepEqual(
        blockers.map((b) => [b.blocker_type, b.description]),
        [["external", "等供应商报价"]],
      );
    });

    test("deleting through the confirmation", async () => {
      await rowMenu("菜单删除", "删除任务");
      const d = await dialog("确认删除");
      await w.click("button", "删除", { within: d });
      await w.toast("已删除");
      await w.eventually(async () => !(await byTitle("菜单删除")), "the deletion");
      assert.deepEqual(await w.problems(), []);
    });
  });

  describe("the detail panel", () => {
    before(async () => {
      for (const t of ["栏等待", "栏阻塞", "栏完成", "改标题", "父任务"]) await create(t);
      await openInbox();
    });

    test("the title edit is saved", async () => {
      await openPanel("改标题");
      await w.click("button", "标题: 改标题", { within: await panel() });
      const input = await inPanel("textbox", "标题");
      await w.fill(input, "  新的标题  ");
      await input.sendKeys(Key.ENTER);
      await w.eventually(async () => (await actions()).some((a) => a.title === "新的标题"), "the new title");
      await inPanel("button", "标题: 新的标题");
    });

    test("the status bar's waiting form adds a person on the spot", async () => {
      await openPanel("栏等待");
      await w.click("button", "更多操作：栏等待（打开状态菜单）", { within: await panel() });
      await w.click("menuitem", "标记等待某人");
      await w.click("button", "添加联系人", { within: await panel() });
      const name = await inPanel("textbox", "联系人姓名");
      await w.fill(name, "韩梅梅");
      await name.sendKeys(Key.ENTER);
      const radio = await inPanel("radio", "韩梅梅");
      assert.equal(await radio.isSelected(), true);
      await w.shot("waiting_form");
      await w.click("button", "标记为等待", { within: await panel() });
      await w.toast("已标记为等待中");
      await statusIs("栏等待", "waiting");
      const han = (await w.invoke("list_persons", { includeArchived: false })).find((p) => p.name === "韩梅梅");
      assert.equal((await byTitle("栏等待")).waiting_for_person_id, han.id);
      await inPanel("button", "恢复可行动");
    });

    test("the status bar's blocker form, then ready, started and done", async () => {
      await openPanel("栏阻塞");
      await w.click("button", "更多操作：栏阻塞（打开状态菜单）", { within: await panel() });
      await w.click("menuitem", "标记为阻塞");
      await w.fill(await inPanel("textbox", "描述"), "等设计稿");
      await w.click("button", "标记为阻塞", { within: await panel() });
      await w.toast("已标记为阻塞");
      await statusIs("栏阻塞", "blocked");

      await openPanel("栏完成");
      await w.click("button", "标记可行动", { within: await panel() });
      await statusIs("栏完成", "ready");
      await w.clearToasts();
      await w.click("button", "开始执行", { within: await panel() });
      await statusIs("栏完成", "doing");
      await w.clearToasts();
      await w.click("button", "标记完成", { within: await panel() });
      await statusIs("栏完成", "done");
      assert.ok((await byTitle("栏完成")).completed_at);
      assert.deepEqual(await w.problems(), []);
    });

    test("subtasks: added, completed, reordered by dragging and deleted", async () => {
      await openPanel("父任务");
      const add = await inPanel("textbox", "添加子任务");
      for (const t of ["子一", "子二", "子三"]) {
        await w.fill(add, t);
        await add.sendKeys(Key.ENTER);
        await inPanel("listitem", t);
      }
      const parent = await byTitle("父任务");
      const subs = () => w.invoke("list_subtasks", { parentId: parent.id });
      assert.deepEqual((await subs()).map((s) => s.title).sort(), ["子一", "子三", "子二"]);

      await w.click("checkbox", "标记为完成：子二", { within: await inPanel("listitem", "子二") });
      await w.eventually(async () => (await subs()).find((s) => s.title === "子二").status === "done", "done");
      const region = await w.find("region", "子任务", { within: await panel() });
      await w.find("*", "子任务 1/3", { within: region });

      // Drag the last subtask shown above the first with the pointer, in small steps as a hand
      // would (new subtasks of the same second may come in either order).
      const shown = async () =>
        Promise.all((await w.query("listitem", null, { within: region, all: true })).map((li) => li.getAttribute("aria-label")));
      const order = await shown();
      const [first, last] = [order[0], order.at(-1)];
      const from = await (await inPanel("listitem", last)).getRect();
      const to = await (await inPanel("listitem", first)).getRect();
      const x = Math.round(from.x + 40);
      const y0 = Math.round(from.y + from.height / 2);
      const y1 = Math.round(to.y + 4);
      const drag = w.session.actions().move({ x, y: y0 }).press().move({ x, y: y0 - 12, duration: 50 });
      for (let i = 1; i <= 12; i++) drag.move({ x, y: Math.round(y0 - 12 + ((y1 - y0 + 12) * i) / 12), duration: 30 });
      await drag.release().perform();
      await w.eventually(async () => (await subs())[0].title === last, "the new order");
      assert.equal((await shown())[0], last);

      await w.click("button", "更多操作：子一（打开操作菜单）", { within: await inPanel("listitem", "子一") });
      await w.click("menuitem", "删除任务");
      await w.click("button", "删除", { within: await dialog("确认删除") });
      await w.eventually(async () => (await subs()).every((s) => s.title !== "子一"), "the deletion");
      await w.shot("detail_panel");
      assert.deepEqual(await w.problems(), []);
    });
  });

  sessionEndTest(() => w);
});
