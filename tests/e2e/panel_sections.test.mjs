// The detail panel's notes, references, progress log and reminders, driven in headless chromium
// against the real backend behind kelmora-test-bridge; results are checked in the database and
// in the data directory.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, beforeEach, describe, test } from "node:test";
import { bridgeCaller, eventually, root, startBridge, startBrowser, watchedPage } from "./harness.mjs";
import { PNG_1X1, detailPanel, toastOf } from "./page_parts.mjs";

const shots = join(root, "build/e2e");

const PNG = PNG_1X1;

const pad = (n) => String(n).padStart(2, "0");
const localDate = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const localDateTime = (d) =>
  `${localDate(d)} ${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`;
const daysFromNow = (n) => {
  const d = new Date();
  d.setDate(d.getDate() + n);
  return d;
};

describe("the detail panel's sections", () => {
  let bridge;
  let browser;
  let page;
  let site;
  let siteUrl;
  let scratch;
  const problems = [];
  let call;

  const recorded = async () => (await fetch(`${bridge.url}/__bridge/recorded`)).json();
  const create = (title, extra = {}) => call("create_action", { input: { title, ...extra } });
  const images = () => (existsSync(join(bridge.dataDir, "images")) ? readdirSync(join(bridge.dataDir, "images")) : []);

  const panel = () => detailPanel(page);
  const card = (title) => panel().getByRole("region", { name: title });
  const toast = (text) => toastOf(page, text);

  // Opens the action in the inbox's detail column (a fresh page load, so stores start empty).
  async function openAction(title) {
    await page.goto(`${bridge.url}/inbox`);
    await page.getByRole("listitem", { name: title, exact: true }).getByText(title, { exact: true }).click();
    await panel().getByRole("button", { name: `标题: ${title}` }).waitFor();
  }

  // A paste of files on the focused element (or the document), as the clipboard delivers it.
  async function paste(files) {
    await page.evaluate((list) => {
      const dt = new DataTransfer();
      for (const f of list) dt.items.add(new File([new Uint8Array(f.bytes)], f.name, { type: f.type }));
      const target = document.activeElement ?? document.body;
      target.dispatchEvent(new ClipboardEvent("paste", { clipboardData: dt, bubbles: true, cancelable: true }));
    }, files);
  }
  const png = (name) => ({ name, type: "image/png", bytes: [...PNG] });

  async function drop(locator, files) {
    await locator.evaluate((el, list) => {
      const dt = new DataTransfer();
      for (const f of list) dt.items.add(new File([new Uint8Array(f.bytes)], f.name, { type: f.type }));
      el.dispatchEvent(new DragEvent("dragover", { dataTransfer: dt, bubbles: true, cancelable: true }));
      el.dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
    }, files);
  }

  before(async () => {
    mkdirSync(shots, { recursive: true });
    scratch = mkdtempSync(join(tmpdir(), "kelmora-e2e-ref-"));
    writeFileSync(join(scratch, "方案.pdf"), "pdf");
    site = createServer((req, res) => {
      if (req.url === "/titled") {
        res.writeHead(200, { "content-type": "text/html; charset=utf-8" });
        res.end("<html><head><TITLE> Kelmora &amp; 测试页 </TITLE></head><body>x</body></html>");
      } else {
        res.writeHead(200, { "content-type": "text/html" });
        res.end("<html><body>no title</body></html>");
      }
    });
    await new Promise((r) => site.listen(0, "127.0.0.1", r));
    siteUrl = `http://127.0.0.1:${site.address().port}`;
    bridge = await startBridge({ env: { KELMORA_BRIDGE_DIALOG_ANSWER: join(scratch, "方案.pdf") } });
    call = bridgeCaller(bridge);
    browser = await startBrowser();
    await browser.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: bridge.url });
    page = await watchedPage(browser, problems);
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await new Promise((r) => (site ? site.close(r) : r()));
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });

  beforeEach(() => {
    problems.length = 0;
  });

  describe("notes", () => {
    test("Markdown saved from the editor is shown rendered; Escape closes only the editor", async () => {
      const a = await create("写方案");
      await openAction("写方案");
      await card("").count(); // the panel is up
      await panel().getByRole("group", { name: "备注", exact: true }).click();
      const editor = page.getByRole("dialog", { name: "编辑备注" });
      await editor.getByRole("textbox", { name: "备注内容" }).fill("  ## 要点\n\n**先**列提纲 [参考](https://example.org/doc)  ");
      await editor.getByRole("tab", { name: "预览" }).click();
      await editor.getByRole("heading", { name: "要点" }).waitFor();
      await editor.getByRole("button", { name: "保存" }).click();
      await editor.waitFor({ state: "detached" });
      await eventually(async () => (await call("get_action", { id: a.id })).notes === "## 要点\n\n**先**列提纲 [参考](https://example.org/doc)", "notes saved");
      await panel().getByRole("heading", { name: "要点" }).waitFor();

      // A link opens in the user's browser and does not open the editor.
      await panel().getByRole("link", { name: "参考" }).click();
      await eventually(async () => (await recorded()).opened.includes("https://example.org/doc"), "link opened");
      assert.equal(await page.getByRole("dialog", { name: "编辑备注" }).count(), 0);

      await panel().getByRole("button", { name: "全屏编辑备注" }).click();
      await editor.getByRole("textbox", { name: "备注内容" }).waitFor();
      await page.keyboard.press("Escape");
      await editor.waitFor({ state: "detached" });
      await panel().waitFor();
      assert.deepEqual(problems, []);
    });

    test("raw HTML, event handlers and script links in notes stay inert", async () => {
      const a = await create("危险备注");
      await call("update_action", {
        id: a.id,
        input: {
          notes:
            '<script>window.__ran = 1</script>\n\n<img src="x" onerror="window.__ran = 2">\n\n[点我](javascript:window.__ran=3)\n\n[写信](mailto:a@example.org)\n\n正文',
        },
      });
      await openAction("危险备注");
      const box = panel().getByRole("group", { name: "备注", exact: true });
      // The rendered Markdown (paragraphs), not the plain text shown while its renderer loads.
      await box.locator("p").filter({ hasText: "正文" }).waitFor();
      assert.equal(await box.locator("script, img, iframe").count(), 0);
      assert.equal(await box.locator("a").count(), 0, "no link element for non-web addresses");
      await box.getByText("点我").click();
      await toast("无法打开链接").first().waitFor();
      await box.getByText("写信").click();
      assert.equal(await page.getByRole("dialog", { name: "编辑备注" }).count(), 0);
      assert.equal(await page.evaluate(() => window.__ran), undefined);
      const opened = (await recorded()).opened;
      assert.ok(!opened.some((o) => /javascript|mailto/.test(o)), JSON.stringify(opened));
    });

    test("a pasted image becomes a notes image; other files are refused with a message", async () => {
      const a = await create("贴图任务");
      await openAction("贴图任务");
      const before = images().length;
      await page.mouse.click(5, 5);
      await paste([png("截图.png")]);
      const tile = panel().getByRole("img", { name: "截图.png" });
      await tile.waitFor();
      await eventually(() => tile.evaluate((img) => img.complete && img.naturalWidth === 1), "image shown");
      const stored = await call("get_action_notes_images", { actionId: a.id });
      assert.equal(stored.length, 1);
      assert.equal(stored[0].original_name, "截图.png");
      assert.ok(images().includes(stored[0].file_name));
      assert.equal(images().length, before + 1);

      await drop(panel().getByRole("group", { name: "备注图片" }), [
        { name: "说明.txt", type: "text/plain", bytes: [104, 105] },
        png("第二张.png"),
      ]);
      await toast("不是图片，未上传: 说明.txt").first().waitFor();
      await panel().getByRole("img", { name: "第二张.png" }).waitFor();
      assert.equal((await call("get_action_notes_images", { actionId: a.id })).length, 2);

      await panel().getByRole("button", { name: "查看图片 截图.png" }).click();
      await page.locator(".yarl__root").waitFor();
      await page.keyboard.press("Escape");
      await page.locator(".yarl__root").waitFor({ state: "detached" });
    });
  });

  describe("references", () => {
    test("a link fetches its page title from the web server; a script address is refused", async () => {
      const a = await create("查资料");
      await openAction("查资料");
      const refs = card("参考资料");
      await refs.getByText("暂无参考资料").waitFor();
      await refs.getByRole("button", { name: "添加链接" }).click();
      await refs.getByRole("textbox", { name: "链接地址" }).fill(`${siteUrl}/titled`);
      const title = refs.getByRole("textbox", { name: "链接标题" });
      await eventually(async () => (await title.inputValue()) === "Kelmora & 测试页", "the fetched title");
      await refs.getByRole("button", { name: "添加", exact: true }).click();
      await refs.getByRole("listitem", { name: "Kelmora & 测试页" }).waitFor();
      const [stored] = await call("list_references", { actionId: a.id });
      assert.deepEqual([stored.ref_type, stored.path, stored.title], ["url", `${siteUrl}/titled`, "Kelmora & 测试页"]);

      await refs.getByRole("button", { name: "添加链接" }).click();
      await refs.getByRole("textbox", { name: "链接地址" }).fill("javascript:alert(1)");
      await refs.getByRole("textbox", { name: "链接地址" }).press("Enter");
      await toast("只支持 http:// 或 https:// 开头的网址").first().waitFor();
      assert.equal((await call("list_references", { actionId: a.id })).length, 1);

      // A single click opens the page outside; a double click renames instead.
      await refs.getByRole("button", { name: "Kelmora & 测试页" }).click();
      await eventually(async () => (await recorded()).opened.includes(`${siteUrl}/titled`), "opened");
      const openedBefore = (await recorded()).opened.length;
      await refs.getByRole("button", { name: "Kelmora & 测试页" }).dblclick();
      const rename = refs.getByRole("textbox", { name: "参考资料标题" });
      await rename.fill("");
      await rename.press("Enter");
      await refs.getByRole("listitem", { name: "127.0.0.1" }).waitFor();
      await new Promise((r) => setTimeout(r, 500));
      assert.equal((await recorded()).opened.length, openedBefore, "a double click does not open");
      assert.equal((await call("list_references", { actionId: a.id }))[0].title, "");
    });

    test("a file chosen in the dialog, and a subtask's reference tagged in its parent", async () => {
      const parent = await create("整理文件");
      const sub = await call("create_action", { input: { title: "子任务甲", parent_id: parent.id, status: "ready" } });
      await call("create_reference", { actionId: sub.id, input: { ref_type: "url", path: "https://example.org/sub" } });
      await openAction("整理文件");
      const refs = card("参考资料");
      await refs.getByRole("button", { name: "添加文件", exact: true }).click();
      await refs.getByRole("listitem", { name: "方案.pdf" }).waitFor();
      const own = await call("list_references", { actionId: parent.id });
      assert.deepEqual([own[0].ref_type, own[0].path], ["file", join(scratch, "方案.pdf")]);
      const entry = refs.getByRole("listitem", { name: "example.org" });
      await entry.getByRole("button", { name: "子任务甲" }).click();
      await panel().getByRole("button", { name: "返回: 整理文件" }).waitFor();
      await card("参考资料").getByRole("listitem", { name: "example.org" }).waitFor();
    });
  });

  describe("progress log", () => {
    test("an entry with a pasted image is added, edited and deleted with its files", async () => {
      const a = await create("周报进度");
      await openAction("周报进度");
      const log = card("进度记录");
      const text = log.getByRole("textbox", { name: "进度内容" });
      await text.fill("完成了初稿");
      await text.focus();
      const notesBefore = (await call("get_action_notes_images", { actionId: a.id })).length;
      await paste([png("进度图.png")]);
      await log.getByRole("img", { name: "preview" }).waitFor();
      await log.getByRole("button", { name: "添加更新" }).click();
      await log.getByRole("button", { name: "完成了初稿" }).waitFor();
      const [entry] = await call("list_progress", { actionId: a.id });
      assert.equal(entry.content, "完成了初稿");
      assert.equal(entry.images.length, 1);
      const file = entry.images[0].file_name;
      assert.ok(images().includes(file));
      // The paste went to the composer only, not to the notes images too.
      assert.equal((await call("get_action_notes_images", { actionId: a.id })).length, notesBefore);
      await log.getByRole("img", { name: "进度图.png" }).waitFor();
      await log.getByText("今天", { exact: true }).waitFor();

      await log.getByRole("button", { name: "完成了初稿" }).click();
      await log.getByRole("textbox", { name: "编辑进度" }).fill("  完成了初稿和配图  ");
      await log.getByRole("button", { name: "保存" }).click();
      await log.getByRole("button", { name: "完成了初稿和配图" }).waitFor();
      assert.equal((await call("list_progress", { actionId: a.id }))[0].content, "完成了初稿和配图");

      await log.getByRole("listitem", { name: /^进度 / }).hover();
      await log.getByRole("button", { name: "删除进度" }).click();
      await eventually(async () => (await call("list_progress", { actionId: a.id })).length === 0, "deleted");
      assert.ok(!images().includes(file), "the image file is removed");
      await page.screenshot({ path: join(shots, "progress_log.png") });
    });

    test("after a failed image upload a second press uploads only the images", async () => {
      const a = await create("重试上传");
      await openAction("重试上传");
      const log = card("进度记录");
      const text = log.getByRole("textbox", { name: "进度内容" });
      await text.fill("带图的进度");
      await text.focus();
      await paste([png("重试.png")]);
      await log.getByRole("img", { name: "preview" }).waitFor();
      // A plain file where the images folder should be makes every image write fail.
      const dir = join(bridge.dataDir, "images");
      mkdirSync(dir, { recursive: true });
      renameSync(dir, `${dir}.away`);
      writeFileSync(dir, "");
      try {
        await log.getByRole("button", { name: "添加更新" }).click();
        await toast("添加更新失败: ").first().waitFor();
        const entries = await call("list_progress", { actionId: a.id });
        assert.deepEqual(entries.map((e) => [e.content, e.images.length]), [["带图的进度", 0]]);
      } finally {
        rmSync(dir);
        renameSync(`${dir}.away`, dir);
      }
      await log.getByRole("button", { name: "添加更新" }).click();
      await eventually(async () => (await call("list_progress", { actionId: a.id }))[0].images.length === 1, "uploaded");
      assert.equal((await call("list_progress", { actionId: a.id })).length, 1, "the entry is not created twice");
      // The composer empties once the whole save has finished, just after the image arrived.
      await eventually(async () => (await text.inputValue()) === "", "the composer emptied");
    });

    test("dates in the future read as still to come, and entries sort by their day", async () => {
      const a = await create("日期排序");
      await call("create_progress", { actionId: a.id, input: { content: "上周的事", occurred_at: localDate(daysFromNow(-7)) } });
      await call("create_progress", { actionId: a.id, input: { content: "后天的事", occurred_at: localDate(daysFromNow(2)) } });
      await call("create_progress", { actionId: a.id, input: { content: "昨天的事", occurred_at: localDate(daysFromNow(-1)) } });
      await openAction("日期排序");
      const items = card("进度记录").getByRole("listitem", { name: /^进度 / });
      await items.first().waitFor();
      const texts = await items.allInnerTexts();
      assert.deepEqual(texts.map((t) => t.split("\n")[0].trim()), ["后天", "昨天", "1周前"]);
      assert.ok(texts[0].includes("后天的事") && texts[2].includes("上周的事"));
    });
  });

  describe("reminders", () => {
    test("a one-shot and a repeating reminder are created, edited and deleted", async () => {
      const a = await create("交房租");
      await openAction("交房租");
      const rem = card("提醒");
      await rem.getByRole("button", { name: "添加提醒" }).click();
      await rem.getByRole("button", { name: "确认" }).click();
      await rem.getByRole("listitem", { name: "提醒 明天 09:00", exact: true }).waitFor();
      let list = await call("list_reminders", { actionId: a.id });
      assert.equal(list.length, 1);
      assert.equal(list[0].remind_at, `${localDate(daysFromNow(1))} 09:00:00`);
      assert.equal(list[0].repeat_rule, null);
      assert.equal(list[0].custom_title, "交房租");

      await rem.getByRole("button", { name: "添加提醒" }).click();
      await rem.getByRole("button", { name: "重复" }).click();
      await page.getByRole("menuitem", { name: "自定义..." }).click();
      const days = rem.getByRole("spinbutton", { name: "间隔天数" });
      await days.fill("0");
      assert.equal(await days.inputValue(), "1");
      await rem.getByRole("radio", { name: "每周几" }).click();
      await rem.getByRole("button", { name: "周一" }).click();
      await rem.getByRole("button", { name: "周三" }).click();
      await rem.getByRole("textbox", { name: "自定义提醒内容" }).fill("");
      await rem.getByRole("button", { name: "确认" }).click();
      await rem.getByRole("listitem", { name: "提醒 明天 09:00 · 每周一、三" }).waitFor();
      list = await call("list_reminders", { actionId: a.id });
      const repeating = list.find((r) => r.repeat_rule);
      assert.equal(repeating.repeat_rule, '{"type":"custom_weekly","days":[1,3]}');
      assert.equal(repeating.custom_title, null);

      const chip = rem.getByRole("listitem", { name: "提醒 明天 09:00 · 每周一、三" });
      await chip.hover();
      await chip.getByRole("button", { name: "编辑提醒" }).click();
      await rem.getByRole("textbox", { name: "提醒内容" }).fill("  记得转账  ");
      await rem.getByRole("textbox", { name: "提醒内容" }).press("Enter");
      await rem.getByText("记得转账").waitFor();
      assert.equal((await call("list_reminders", { actionId: a.id })).find((r) => r.id === repeating.id).custom_title, "记得转账");

      const oneShot = rem.getByRole("listitem", { name: "提醒 明天 09:00", exact: true });
      await oneShot.hover();
      await oneShot.getByRole("button", { name: "删除提醒" }).click();
      await eventually(async () => (await call("list_reminders", { actionId: a.id })).length === 1, "deleted");
      await page.screenshot({ path: join(shots, "reminders.png") });
    });

    test("a reminder that fires shows in the action's history and on the reminder log page", async () => {
      const a = await create("喝水提醒");
      const fire = new Date(Date.now() - 60_000);
      await call("create_reminder", { actionId: a.id, input: { remind_at: localDateTime(fire), custom_title: "起来喝水" } });
      await eventually(async () => (await call("list_reminder_logs", { page: 0, pageSize: 20 })).total >= 1, "the firing", 90_000);
      await page.goto(`${bridge.url}/reminder-logs`);
      await page.getByText("共 1 条记录").waitFor();
      const today = page.getByRole("region", { name: "今天" });
      await today.getByRole("button", { name: /起来喝水/ }).click();
      await panel().getByRole("button", { name: "标题: 喝水提醒" }).waitFor();
      await card("提醒").getByRole("button", { name: "提醒记录 (1)" }).click();
      await card("提醒").getByText("✓").waitFor();
      // Fired once, the one-shot reminder is no longer offered as a chip.
      assert.equal(await card("提醒").getByRole("listitem", { name: /^提醒 / }).count(), 0);
      await page.screenshot({ path: join(shots, "reminder_logs.png") });
      assert.deepEqual(problems, []);
    });
  });

  test("Escape in an inline editor cancels only that editor; the panel stays open", async () => {
    const a = await create("行内编辑");
    const ref = await call("create_reference", { actionId: a.id, input: { ref_type: "url", path: "https://example.org/x", title: "旧标题" } });
    const rem = await call("create_reminder", {
      actionId: a.id,
      input: { remind_at: `${localDate(daysFromNow(1))} 09:00:00`, custom_title: "原提醒" },
    });
    await openAction("行内编辑");
    const cases = [
      ["the title", async () => panel().getByRole("button", { name: "标题: 行内编辑" }).click(), "标题"],
      ["the link form", async () => card("参考资料").getByRole("button", { name: "添加链接" }).click(), "链接地址"],
      ["a reference's rename", async () => card("参考资料").getByRole("button", { name: "旧标题" }).dblclick(), "参考资料标题"],
      [
        "a reminder's text",
        async () => {
          const chip = card("提醒").getByRole("listitem", { name: /^提醒 / });
          await chip.hover();
          await chip.getByRole("button", { name: "编辑提醒" }).click();
        },
        "提醒内容",
      ],
      [
        "the waiting form's new person",
        async () => {
          await panel().getByRole("button", { name: "更多操作" }).click();
          await page.getByRole("menuitem", { name: "标记等待某人" }).click();
          await panel().getByRole("button", { name: "添加联系人" }).click();
        },
        "联系人姓名",
      ],
    ];
    for (const [what, open, field] of cases) {
      await open();
      const input = panel().getByRole("textbox", { name: field, exact: true });
      await input.fill("不要保存");
      await input.press("Escape");
      await input.waitFor({ state: "detached" });
      assert.equal(await panel().count(), 1, `Escape in ${what} left the panel open`);
    }
    await panel().getByRole("button", { name: "标题: 行内编辑" }).waitFor();
    assert.equal((await call("get_action", { id: a.id })).title, "行内编辑");
    assert.equal((await call("list_references", { actionId: a.id }))[0].title, ref.title);
    assert.equal((await call("list_reminders", { actionId: a.id }))[0].custom_title, rem.custom_title);
    assert.equal((await call("list_references", { actionId: a.id })).length, 1);
    assert.ok(!(await call("list_persons", { includeArchived: false })).some((p) => p.name === "不要保存"));
    // With no editor open, Escape closes the panel.
    await page.keyboard.press("Escape");
    await panel().waitFor({ state: "detached" });
  });

  test("a long log's images load as they come into view, not all at the panel's opening", async () => {
    const a = await create("图很多的日志");
    for (let i = 0; i < 60; i++) {
      const p = await call("create_progress", { actionId: a.id, input: { content: `第 ${i} 张图` } });
      await call("upload_progress_image", { progressId: p.id, imageData: [...PNG], originalName: `图${i}.png` });
    }
    const requested = new Set();
    const onRequest = (r) => requested.add(r.url());
    page.on("request", onRequest);
    await openAction("图很多的日志");
    const images = card("进度记录").getByRole("img", { name: /^图\d+\.png$/ });
    await eventually(async () => (await images.count()) === 60, "the log's 60 images");
    const loaded = (img) => img.evaluate((el) => el.complete && el.naturalWidth > 0);
    await eventually(() => loaded(images.first()), "the first entry's image shown");
    // Shown at once, every image would have been asked for as its element came in, before the
    // first had loaded.
    const far = new URL(await images.last().getAttribute("src"), page.url()).href;
    assert.ok(!requested.has(far), "the image at the log's far end waits until it comes near the view");
    page.off("request", onRequest);
    await images.last().scrollIntoViewIfNeeded();
    await eventually(() => loaded(images.last()), "the far image shown once scrolled to");
    assert.deepEqual(problems, []);
  });

  test("every section filled, for the screenshot", async () => {
    const a = await create("全部填满");
    const sub = await call("create_action", { input: { title: "一个子任务", parent_id: a.id, status: "ready" } });
    await call("update_action", { id: a.id, input: { notes: "**目标**：本周交付\n\n- 列提纲\n- 写初稿", due_date: localDate(daysFromNow(3)) } });
    await call("upload_action_notes_image", { actionId: a.id, imageData: [...PNG], originalName: "草图.png" });
    await call("create_reference", { actionId: a.id, input: { ref_type: "url", path: "https://example.org/spec", title: "规格说明" } });
    await call("create_reference", { actionId: a.id, input: { ref_type: "folder", path: "/home/user/资料" } });
    await call("create_reminder", { actionId: a.id, input: { remind_at: `${localDate(daysFromNow(1))} 09:00:00`, repeat_rule: '{"type":"daily"}' } });
    const p = await call("create_progress", { actionId: a.id, input: { content: "提纲已定" } });
    await call("upload_progress_image", { progressId: p.id, imageData: [...PNG], originalName: "提纲.png" });
    await call("create_progress", { actionId: sub.id, input: { content: "子任务开工" } });
    await openAction("全部填满");
    await card("进度记录").getByText("子任务开工").waitFor();
    await panel().screenshot({ path: join(shots, "detail_panel_sections.png") });
    await card("进度记录").scrollIntoViewIfNeeded();
    await panel().screenshot({ path: join(shots, "detail_panel_sections_lower.png") });
    await page.getByRole("button", { name: "全屏", exact: true }).click();
    await page.screenshot({ path: join(shots, "detail_panel_fullscreen.png"), fullPage: true });
  });
});
