// Capture, action rows, the detail panel and its status controls, driven in headless chromium
// against the real backend behind kelmora-test-bridge; results are checked in the database.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, beforeEach, describe, test } from "node:test";
import { startFakeAi } from "./fake_ai.mjs";
import {
  dragTo,
  root,
  startBridge,
  startBrowser,
  watchedPage,
} from "./harness.mjs";
import { PNG_1X1, detailPanel, rowOf, toastOf } from "./page_parts.mjs";

const shots = join(root, "build/e2e");

const PNG = PNG_1X1;

describe("capture, rows and the detail panel", () => {
  let bridge;
  let browser;
  let page;
  let ai;
  const problems = [];

  const call = async (cmd, args = {}) => {
    const res = await fetch(`${bridge.url}/invoke/${encodeURIComponent(cmd)}`, {
      method: "POST",
      body: JSON.stringify(args),
    });
    const body = await res.json();
    if (res.status !== 200) throw new Error(`${cmd}: ${body}`);
    return body;
  };
  const actions = () => call("list_actions", { filter: null });
  const byTitle = async (title) =>
    (await actions()).find((a) => a.title === title);
  const create = (title, extra = {}) =>
    call("create_action", { input: { title, ...extra } });

  // Waits until the backend holds what the page was asked to do.
  async function eventually(check, what) {
    const end = Date.now() + 10_000;
    let last;
    while (Date.now() < end) {
      last = await check();
      if (last) return last;
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.fail(`timed out waiting for ${what}`);
  }

  const dialog = () => page.getByRole("dialog", { name: "快速记录" });
  const row = (title) => rowOf(page, title);
  const panel = () => detailPanel(page);
  const toast = (text) => toastOf(page, text);

  async function openInbox() {
    await page.goto(`${bridge.url}/inbox`);
    await page.getByRole("heading", { name: "收件箱" }).waitFor();
  }

  // Toasts sit over the bottom right, where the panel's status bar is: wait them out (with the
  // pointer away, since hovering holds them).
  async function clearToasts() {
    await page.mouse.move(5, 5);
    await page
      .locator("[data-sonner-toast]")
      .first()
      .waitFor({ state: "detached", timeout: 15_000 });
  }

  // A paste of one PNG on the focused element, as the clipboard delivers it.
  async function pastePng(name) {
    await page.evaluate(
      ({ bytes, name }) => {
        const dt = new DataTransfer();
        dt.items.add(
          new File([new Uint8Array(bytes)], name, { type: "image/png" }),
        );
        const target = document.activeElement ?? document.body;
        target.dispatchEvent(
          new ClipboardEvent("paste", {
            clipboardData: dt,
            bubbles: true,
            cancelable: true,
          }),
        );
      },
      { bytes: [...PNG], name },
    );
  }
  const notesImages = async (title) =>
    call("get_action_notes_images", { actionId: (await byTitle(title)).id });

  // While `body` runs, a plain file stands where the images folder should be, so every image
  // write fails.
  async function withoutImagesFolder(body) {
    const dir = join(bridge.dataDir, "images");
    mkdirSync(dir, { recursive: true });
    renameSync(dir, `${dir}.away`);
    writeFileSync(dir, "");
    try {
      await body();
    } finally {
      rmSync(dir);
      renameSync(`${dir}.away`, dir);
    }
  }

  async function openPanel(title) {
    await clearToasts();
    await row(title).getByText(title, { exact: true }).click();
    await panel()
      .getByRole("button", { name: `标题: ${title}` })
      .waitFor();
  }

  before(async () => {
    mkdirSync(shots, { recursive: true });
    bridge = await startBridge();
    ai = await startFakeAi();
    browser = await startBrowser();
    page = await watchedPage(browser, problems);
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await ai?.close();
  });

  beforeEach(() => {
    problems.length = 0;
  });

  describe("quick capture lands the action in the inbox", () => {
    const single = async (title) => {
      await dialog().waitFor();
      await dialog().getByRole("button", { name: "单条" }).click();
      const input = dialog().getByRole("textbox", {
        name: "你在想什么？按 Enter 记录...",
      });
      await input.fill(title);
      await input.press("Enter");
      await dialog().waitFor({ state: "detached" });
      await toast("已添加到收件箱").first().waitFor();
      const stored = await eventually(() => byTitle(title), title);
      assert.equal(stored.status, "inbox");
      assert.equal(stored.project_id, null);
      await row(title).waitFor();
    };

    test("by the shortcut, also from inside a text field", async () => {
      await openInbox();
      await page.getByRole("textbox", { name: "添加到收件箱..." }).focus();
      await page.keyboard.press("Control+Shift+N");
      assert.equal(
        await dialog().count(),
        0,
        "Ctrl+Shift+N is not the shortcut",
      );
      await page.keyboard.press("Control+n");
      await dialog().waitFor();
      await page.screenshot({ path: join(shots, "quick_capture.png") });
      await single("买牛奶");
      assert.deepEqual(problems, []);
    });

    test("by the sidebar button; Escape closes and the next opening starts in dump mode", async () => {
      await page.getByRole("button", { name: /快速记录/ }).click();
      await dialog().getByRole("button", { name: "单条" }).click();
      await page.keyboard.press("Escape");
      await dialog().waitFor({ state: "detached" });
      await page.getByRole("button", { name: /快速记录/ }).click();
      await dialog().getByRole("textbox", { name: "倾倒" }).waitFor();
      await single("给房东打电话");
    });

    test("by the tray's quick-capture entry", async () => {
      const res = await fetch(`${bridge.url}/__bridge/tray/capture`, {
        method: "POST",
      });
      assert.equal(res.status, 200);
      await single("修自行车");
    });

    test("the expanded form carries the typed text and creates with its fields", async () => {
      await page.keyboard.press("Control+n");
      await dialog().getByRole("button", { name: "单条" }).click();
      await dialog()
        .getByRole("textbox", { name: "你在想什么？按 Enter 记录..." })
        .fill("写周报");
      await page.keyboard.press("Control+e");
      const title = dialog().getByRole("textbox", { name: "行动标题" });
      assert.equal(await title.inputValue(), "写周报");
      await dialog()
        .getByRole("textbox", { name: "备注" })
        .fill("  本周三件事  ");
      await page.keyboard.press("Control+Enter");
      await toast("已创建行动").first().waitFor();
      const stored = await eventually(
        () => byTitle("写周报"),
        "the expanded capture",
      );
      assert.equal(stored.notes, "本周三件事");
    });

    test("a blank quick add does nothing", async () => {
      const before = (await actions()).length;
      const input = page.getByRole("textbox", { name: "添加到收件箱..." });
      await input.fill("   ");
      await input.press("Enter");
      await new Promise((r) => setTimeout(r, 300));
      assert.equal((await actions()).length, before);
    });
  });

  describe("an Escape taken by a menu or picker inside the quick capture", () => {
    test("closes only that, and keeps the expanded form's text", async () => {
      await openInbox();
      await page.keyboard.press("Control+n");
      await dialog().getByRole("button", { name: "单条" }).click();
      await dialog()
        .getByRole("textbox", { name: "你在想什么？按 Enter 记录..." })
        .fill("留着的标题");
      await page.keyboard.press("Control+e");
      await dialog()
        .getByRole("textbox", { name: "备注" })
        .fill("写了一半的备注");
      for (const [trigger, open] of [
        ["状态: 收件箱", page.getByRole("menuitem", { name: "执行中" })],
        ["项目: 无项目", page.getByRole("menuitem", { name: "无项目" })],
        ["截止日期: 选择日期", page.getByRole("button", { name: "一周后" })],
      ]) {
        await dialog().getByRole("button", { name: trigger }).click();
        await open.first().waitFor();
        await page.keyboard.press("Escape");
        await open.first().waitFor({ state: "detached" });
        assert.equal(
          await dialog().count(),
          1,
          `Escape in ${trigger} kept the dialog`,
        );
      }
      assert.equal(
        await dialog().getByRole("textbox", { name: "行动标题" }).inputValue(),
        "留着的标题",
      );
      assert.equal(
        await dialog().getByRole("textbox", { name: "备注" }).inputValue(),
        "写了一半的备注",
      );
      await page.keyboard.press("Escape");
      await dialog().waitFor({ state: "detached" });
    });
  });

  describe("pasted images go to the capture that has the focus", () => {
    test("a paste into the quick capture while the panel is open is not a notes image of the panel's action", async () => {
      await create("面板里的");
      await openInbox();
      await openPanel("面板里的");
      await page.keyboard.press("Control+n");
      await dialog().getByRole("button", { name: "单条" }).click();
      const input = dialog().getByRole("textbox", {
        name: "你在想什么？按 Enter 记录...",
      });
      await input.focus();
      await pastePng("对话框图.png");
      await dialog().getByRole("img", { name: "preview" }).waitFor();
      await input.fill("带图的记录");
      await input.press("Enter");
      await dialog().waitFor({ state: "detached" });
      await eventually(
        async () =>
          (await byTitle("带图的记录")) &&
          (await notesImages("带图的记录")).length === 1,
        "the capture's image",
      );

      // The same from the inbox's own field beside the panel.
      const field = page.getByRole("textbox", { name: "添加到收件箱..." });
      await field.focus();
      await pastePng("页面图.png");
      await page.getByRole("img", { name: "preview" }).waitFor();
      await field.fill("页面带图");
      await field.press("Enter");
      await eventually(
        async () =>
          (await byTitle("页面带图")) &&
          (await notesImages("页面带图")).length === 1,
        "the field's image",
      );
      assert.deepEqual(
        await notesImages("面板里的"),
        [],
        "the panel's action got no image",
      );
      await panel().getByRole("button", { name: "标题: 面板里的" }).waitFor();
    });

    test("images whose upload failed stay with their action: never sent with the next capture, retried for it", async () => {
      await openInbox();
      const field = page.getByRole("textbox", { name: "添加到收件箱..." });
      await field.focus();
      await pastePng("失败图.png");
      await page.getByRole("img", { name: "preview" }).waitFor();
      await withoutImagesFolder(async () => {
        await field.fill("上传失败的");
        await field.press("Enter");
        await toast("图片上传失败").first().waitFor();
      });
      const held = page.getByRole("group", { name: "未上传的图片" });
      await held.getByText("1 张图片未能上传到刚添加的任务").waitFor();
      await field.fill("下一条");
      await field.press("Enter");
      await row("下一条").waitFor();
      assert.deepEqual(
        await notesImages("下一条"),
        [],
        "the held image did not go with the next capture",
      );
      assert.deepEqual(await notesImages("上传失败的"), []);
      await held.getByRole("button", { name: "重试上传" }).click();
      await toast("图片已上传").first().waitFor();
      await held.waitFor({ state: "detached" });
      const stored = await notesImages("上传失败的");
      assert.equal(stored.length, 1);
      assert.equal(stored[0].original_name, "失败图.png");
      assert.deepEqual(await notesImages("下一条"), []);

      // In the dialog the capture ends with the dialog, and its images with it.
      await page.keyboard.press("Control+n");
      await dialog().getByRole("button", { name: "单条" }).click();
      const input = dialog().getByRole("textbox", {
        name: "你在想什么？按 Enter 记录...",
      });
      await input.focus();
      await pastePng("对话框失败.png");
      await dialog().getByRole("img", { name: "preview" }).waitFor();
      await withoutImagesFolder(async () => {
        await input.fill("对话框失败的");
        await input.press("Enter");
        await toast("图片上传失败").first().waitFor();
      });
      await dialog().waitFor({ state: "detached" });
      await page.keyboard.press("Control+n");
      await dialog().getByRole("button", { name: "单条" }).click();
      await dialog()
        .getByRole("textbox", { name: "你在想什么？按 Enter 记录..." })
        .fill("对话框下一条");
      await page.keyboard.press("Enter");
      await dialog().waitFor({ state: "detached" });
      await eventually(() => byTitle("对话框下一条"), "the next capture");
      assert.deepEqual(await notesImages("对话框下一条"), []);
    });
  });

  describe("projects: the seeded Inbox is never offered, and a project can be taken away", () => {
    let work;
    before(async () => {
      work = await call("create_project", { input: { name: "工作" } });
    });

    const offered = async () => page.getByRole("menuitem").allInnerTexts();

    test("an action of the Inbox project shows in the inbox without a project, and no dropdown offers it", async () => {
      await create("挂在Inbox上", { project_id: 1 });
      await openInbox();
      await row("挂在Inbox上").waitFor();
      await openPanel("挂在Inbox上");
      await panel().getByRole("button", { name: "项目: 无项目" }).click();
      assert.deepEqual(
        (await offered()).map((t) => t.trim()),
        ["无项目", "工作"],
      );
      await page.getByRole("menuitem", { name: "工作" }).click();
      await eventually(
        async () => (await byTitle("挂在Inbox上")).project_id === work.id,
        "the project set",
      );

      await page.keyboard.press("Control+n");
      await dialog().getByRole("button", { name: "单条" }).click();
      await dialog().getByRole("button", { name: "项目: 无项目" }).click();
      assert.deepEqual(
        (await offered()).map((t) => t.trim()),
        ["无项目", "工作"],
      );
      await page.keyboard.press("Escape");
      await dialog()
        .getByRole("button", { name: "展开完整表单 (Ctrl+E)" })
        .click();
      await dialog().getByRole("button", { name: "项目: 无项目" }).click();
      assert.deepEqual(
        (await offered()).map((t) => t.trim()),
        ["无项目", "工作"],
      );
      await page.keyboard.press("Escape");
      await page.keyboard.press("Escape");
      await dialog().waitFor({ state: "detached" });

      await page.goto(`${bridge.url}/reminder-logs`);
      await page.getByRole("button", { name: /^按项目筛选: / }).click();
      assert.ok(!(await offered()).some((t) => t.includes("Inbox")));
      await page.keyboard.press("Escape");

      // A firing logged while the action had the Inbox project names no project.
      const held = await byTitle("挂在Inbox上");
      execFileSync("sqlite3", [
        join(bridge.dataDir, "kelmora.db"),
        "INSERT INTO reminder_logs (action_id, action_title, project_id, triggered_at) " +
          `VALUES (${held.id}, '挂在Inbox上', 1, datetime('now', 'localtime'))`,
      ]);
      await page.reload();
      const entry = page.getByRole("button", { name: /挂在Inbox上/ });
      await entry.waitFor();
      const shown = await entry.innerText();
      assert.ok(!shown.replace("挂在Inbox上", "").includes("Inbox"), shown);
    });

    test('"无项目" takes the project away, in the panel and in the row menu', async () => {
      await create("去掉项目", { project_id: work.id, status: "ready" });
      await create("菜单去掉项目", { project_id: work.id, status: "ready" });
      await page.goto(`${bridge.url}/today`);
      await openPanel("去掉项目");
      await panel().getByRole("button", { name: "项目: 工作" }).click();
      await page.getByRole("menuitem", { name: "无项目" }).click();
      await eventually(
        async () => (await byTitle("去掉项目")).project_id === null,
        "the project taken away",
      );

      await row("菜单去掉项目")
        .getByRole("button", { name: "更多操作" })
        .click();
      await page.getByRole("menuitem", { name: "设置项目" }).click();
      await page.getByRole("menuitem", { name: "无项目" }).click();
      await toast("已更新项目").first().waitFor();
      await eventually(
        async () => (await byTitle("菜单去掉项目")).project_id === null,
        "the row menu's choice",
      );
    });

    test("an action with a project sent back to the inbox shows in the inbox", async () => {
      await create("退回的", { project_id: work.id, status: "ready" });
      await page.goto(`${bridge.url}/today`);
      await row("退回的").getByRole("button", { name: "更多操作" }).click();
      await page.getByRole("menuitem", { name: "退回收件箱" }).click();
      await toast("已退回收件箱").first().waitFor();
      const back = await eventually(async () => {
        const a = await byTitle("退回的");
        return a.status === "inbox" && a.project_id === null && a;
      }, "the action back in the inbox");
      assert.equal(back.project_id, null);
      await page.getByRole("link", { name: /收件箱/ }).click();
      await row("退回的").waitFor();
      assert.deepEqual(problems, []);
    });
  });

  describe("the row menu changes the status in the database", () => {
    let person;
    before(async () => {
      person = await call("create_person", { input: { name: "李雷" } });
      for (const t of [
        "菜单完成",
        "菜单等待",
        "菜单阻塞",
        "菜单放弃",
        "菜单可行动",
      ])
        await create(t);
      await openInbox();
    });

    const menu = async (title, entry) => {
      await row(title).getByRole("button", { name: "更多操作" }).click();
      await page.getByRole("menuitem", { name: entry, exact: true }).click();
    };

    test("mark actionable, done and dropped", async () => {
      await menu("菜单可行动", "标记可行动");
      await toast("已标记为可行动").first().waitFor();
      await menu("菜单放弃", "放弃");
      await toast("已放弃").first().waitFor();
      await eventually(
        async () => (await byTitle("菜单可行动")).status === "ready",
        "ready",
      );
      await eventually(
        async () => (await byTitle("菜单放弃")).status === "dropped",
        "dropped",
      );
      // "标记完成" is offered once the action is ready: through the circle of the row instead.
      await row("菜单完成").getByRole("checkbox", { name: "标记为完成" }).click();
      await eventually(
        async () => (await byTitle("菜单完成")).status === "done",
        "done",
      );
    });

    test("waiting for a person through the dialog", async () => {
      await menu("菜单等待", "标记等待某人");
      const d = page.getByRole("dialog", { name: "标记等待某人" });
      await d.getByRole("radio", { name: "李雷" }).check();
      await d.getByRole("button", { name: "标记为等待" }).click();
      await toast("已标记为等待").first().waitFor();
      const a = await eventually(async () => {
        const x = await byTitle("菜单等待");
        return x.status === "waiting" && x;
      }, "waiting");
      assert.equal(a.waiting_for_person_id, person.id);
    });

    test("a blocker: blank description refused, then recorded and the action blocked", async () => {
      await menu("菜单阻塞", "标记为阻塞");
      const d = page.getByRole("dialog", { name: "标记为阻塞" });
      await d.getByRole("textbox", { name: "描述" }).fill("   ");
      await d.getByRole("button", { name: "标记为阻塞" }).click();
      await toast("请描述阻塞原因").first().waitFor();
      const a = await byTitle("菜单阻塞");
      assert.deepEqual(
        await call("list_blockers_for_action", { actionId: a.id }),
        [],
      );
      await d.getByRole("textbox", { name: "描述" }).fill("等供应商报价");
      await d.getByRole("button", { name: "标记为阻塞" }).click();
      await toast("已标记为阻塞").first().waitFor();
      await eventually(
        async () => (await byTitle("菜单阻塞")).status === "blocked",
        "blocked",
      );
      const blockers = await call("list_blockers_for_action", {
        actionId: a.id,
      });
      assert.equal(blockers.length, 1);
      assert.equal(blockers[0].blocker_type, "external");
      assert.equal(blockers[0].description, "等供应商报价");
      const rec = await (await fetch(`${bridge.url}/__bridge/recorded`)).json();
      assert.ok(rec.analytics.some((e) => e.name === "blocker_created"));
    });

    test("the menu, the due date and the tooltips of a row, by keyboard and by pointer", async () => {
      await create("键盘菜单");
      await openInbox();
      const more = row("键盘菜单").getByRole("button", { name: "更多操作" });
      const isFocused = (l) =>
        l.evaluate((el) => el === document.activeElement);
      // A hover shows the button's name as a tooltip, which goes with the pointer.
      await more.hover();
      await page.getByRole("tooltip", { name: "更多操作" }).waitFor();
      await page.mouse.move(0, 0);
      await page.getByRole("tooltip").waitFor({ state: "detached" });
      // Enter opens the menu, Escape closes it and gives the focus back to the button.
      const buttonEl = await more.elementHandle();
      await more.focus();
      await page.keyboard.press("Enter");
      const menuBox = page.getByRole("menu");
      await menuBox.waitFor();
      assert.equal(await buttonEl.getAttribute("aria-expanded"), "true");
      await page.keyboard.press("Escape");
      await menuBox.waitFor({ state: "detached" });
      await eventually(
        async () => isFocused(more),
        "the focus is back on the menu's button",
      );
      // The down arrow opens it too; an entry chosen by keyboard changes the status.
      await page.keyboard.press("ArrowDown");
      await menuBox.waitFor();
      await page
        .getByRole("menuitem", { name: "标记可行动", exact: true })
        .focus();
      await page.keyboard.press("Enter");
      await toast("已标记为可行动").first().waitFor();
      await eventually(
        async () => (await byTitle("键盘菜单")).status === "ready",
        "ready by keyboard",
      );
      // A press outside closes the menu.
      await create("指针菜单");
      await create("另一行");
      await create("第三行");
      await openInbox();
      const more2 = row("指针菜单").getByRole("button", { name: "更多操作" });
      await more2.click();
      await menuBox.waitFor();
      await page.mouse.click(5, 5);
      await menuBox.waitFor({ state: "detached" });
      // A press on a field closes the menu and leaves the focus in the field.
      await more2.click();
      await menuBox.waitFor();
      const field = page.getByRole("textbox", { name: /添加到收件箱/ });
      await field.click();
      await menuBox.waitFor({ state: "detached" });
      await eventually(
        async () => isFocused(field),
        "the focus stays in the field pressed",
      );
      assert.ok(
        !(await isFocused(more2)),
        "the menu's button did not take the focus back",
      );
      // A press on another row's menu button (which keeps the focus where it is) closes the open
      // menu and opens that row's.
      const third = row("第三行").getByRole("button", { name: "更多操作" });
      await third.click();
      await menuBox.waitFor();
      // Another row's menu button in view that the open floating part leaves uncovered.
      const uncoveredNeighbour = async () => {
        const all = page.getByRole("button", { name: "更多操作" });
        for (let i = 0; i < (await all.count()); i++) {
          const button = all.nth(i);
          if (
            await button.evaluate((el) => {
              const r = el.getBoundingClientRect();
              return (
                el.getAttribute("aria-expanded") === "false" &&
                el.contains(
                  document.elementFromPoint(
                    r.x + r.width / 2,
                    r.y + r.height / 2,
                  ),
                )
              );
            })
          )
            return button;
        }
        assert.fail("a row's menu button beside the open menu or picker");
      };
      const uncovered = [await uncoveredNeighbour()];
      await uncovered[0].click();
      await eventually(
        async () =>
          (await page.getByRole("menu").count()) === 1 &&
          (await uncovered[0].getAttribute("aria-expanded")) === "true" &&
          (await third.getAttribute("aria-expanded")) === "false",
        "one menu open, the other row's",
      );
      await page.keyboard.press("Escape");
      await menuBox.waitFor({ state: "detached" });
      // So does an open due-date picker: that press closes it and opens the menu.
      await row("第三行")
        .getByRole("button", { name: /^截止日期/ })
        .click();
      const middlePicker = page
        .getByRole("dialog")
        .filter({ has: page.getByRole("button", { name: "明天" }) });
      await middlePicker.waitFor();
      await (await uncoveredNeighbour()).click();
      await menuBox.waitFor();
      await middlePicker.waitFor({ state: "detached" });
      await page.keyboard.press("Escape");
      await menuBox.waitFor({ state: "detached" });
      // The page stays usable while a menu is open: a press on another row's circle (which
      // stops its press on the way up, so that no drag starts) closes the menu and acts.
      await more2.click();
      await menuBox.waitFor();
      await row("另一行").getByRole("checkbox", { name: "标记为完成" }).click();
      await menuBox.waitFor({ state: "detached" });
      await eventually(
        async () => (await byTitle("另一行")).status === "done",
        "the circle's press was not swallowed by the menu",
      );
      // The due date: a choice is stored, the picker closes, and the trigger toggles it.
      const due = row("指针菜单").getByRole("button", { name: /^截止日期/ });
      await due.click();
      const picker = page
        .getByRole("dialog")
        .filter({ has: page.getByRole("button", { name: "明天" }) });
      await picker.waitFor();
      await due.click();
      await picker.waitFor({ state: "detached" });
      await due.click();
      await picker.getByRole("button", { name: "明天" }).click();
      await picker.waitFor({ state: "detached" });
      const tomorrow = new Date(Date.now() + 86_400_000);
      const expected = `${tomorrow.getFullYear()}-${String(tomorrow.getMonth() + 1).padStart(2, "0")}-${String(tomorrow.getDate()).padStart(2, "0")}`;
      await eventually(
        async () => (await byTitle("指针菜单")).due_date === expected,
        "the due date",
      );
      await eventually(async () => isFocused(due), "the focus is back on the date's button");
      await due.press("Enter");
      await picker.waitFor();
      await page.keyboard.press("Escape");
      await picker.waitFor({ state: "detached" });
      await eventually(
        async () => isFocused(due),
        "Escape gives the focus back to the date's button",
      );
    });

    test("deleting through the confirmation", async () => {
      await create("菜单删除");
      await openInbox();
      await menu("菜单删除", "删除任务");
      const d = page.getByRole("dialog", { name: "确认删除" });
      await d
        .getByText('确定要删除任务"菜单删除"吗？此操作无法撤销。')
        .waitFor();
      await d.getByRole("button", { name: "删除" }).click();
      await toast("已删除").first().waitFor();
      await eventually(async () => !(await byTitle("菜单删除")), "deleted");
    });
  });

  describe("the detail panel", () => {
    before(async () => {
      for (const t of [
        "栏等待",
        "栏阻塞",
        "栏完成",
        "栏放弃",
        "甲",
        "乙",
        "改标题",
        "父任务一",
      ])
        await create(t);
      await openInbox();
      await page.screenshot({ path: join(shots, "inbox_rows.png") });
    });

    test("the status bar: waiting for a person added on the spot", async () => {
      await openPanel("栏等待");
      await panel().getByRole("button", { name: "更多操作" }).click();
      await page.getByRole("menuitem", { name: "标记等待某人" }).click();
      await panel().getByRole("button", { name: "添加联系人" }).click();
      await panel().getByRole("textbox", { name: "联系人姓名" }).fill("韩梅梅");
      await panel().getByRole("textbox", { name: "联系人姓名" }).press("Enter");
      await panel().getByRole("radio", { name: "韩梅梅" }).waitFor();
      assert.equal(
        await panel().getByRole("radio", { name: "韩梅梅" }).isChecked(),
        true,
      );
      await panel().getByRole("button", { name: "标记为等待" }).click();
      await toast("已标记为等待中").first().waitFor();
      const persons = await call("list_persons", { includeArchived: false });
      const han = persons.find((p) => p.name === "韩梅梅");
      const a = await eventually(async () => {
        const x = await byTitle("栏等待");
        return x.status === "waiting" && x;
      }, "waiting");
      assert.equal(a.waiting_for_person_id, han.id);
      // The panel stays on the action and now offers its way back.
      await panel().getByRole("button", { name: "恢复可行动" }).waitFor();
    });

    test("the status bar: a blocker, done and dropped", async () => {
      await openPanel("栏阻塞");
      await panel().getByRole("button", { name: "更多操作" }).click();
      await page.getByRole("menuitem", { name: "标记为阻塞" }).click();
      await panel().getByRole("textbox", { name: "描述" }).fill("等设计稿");
      await panel().getByRole("button", { name: "标记为阻塞" }).click();
      await toast("已标记为阻塞").first().waitFor();
      await eventually(
        async () => (await byTitle("栏阻塞")).status === "blocked",
        "blocked",
      );

      await openPanel("栏完成");
      await panel().getByRole("button", { name: "标记可行动" }).click();
      await clearToasts();
      await panel().getByRole("button", { name: "开始执行" }).click();
      await clearToasts();
      await panel().getByRole("button", { name: "标记完成" }).click();
      await eventually(
        async () => (await byTitle("栏完成")).status === "done",
        "done",
      );
      const done = await byTitle("栏完成");
      assert.ok(done.completed_at);

      await openPanel("栏放弃");
      await panel().getByRole("button", { name: "更多操作" }).click();
      await page.getByRole("menuitem", { name: "放弃" }).click();
      await toast("状态已更新").first().waitFor();
      await eventually(
        async () => (await byTitle("栏放弃")).status === "dropped",
        "dropped",
      );
    });

    test("a delete confirmation does not follow the panel to another action", async () => {
      await openPanel("甲");
      await panel().getByRole("button", { name: "更多操作" }).click();
      await page.getByRole("menuitem", { name: "删除" }).click();
      await panel().getByRole("button", { name: "确认删除" }).waitFor();
      await openPanel("乙");
      assert.equal(
        await panel().getByRole("button", { name: "确认删除" }).count(),
        0,
      );
      await panel().getByRole("button", { name: "标记可行动" }).waitFor();
      assert.ok(await byTitle("甲"));
      assert.ok(await byTitle("乙"));
    });

    test("the title edit is saved; spaces only are not", async () => {
      await openPanel("改标题");
      await panel().getByRole("button", { name: "标题: 改标题" }).click();
      const input = panel().getByRole("textbox", { name: "标题" });
      await input.fill("   ");
      await input.press("Enter");
      await panel().getByRole("button", { name: "标题: 改标题" }).click();
      await panel().getByRole("textbox", { name: "标题" }).fill("  新的标题  ");
      await panel().getByRole("textbox", { name: "标题" }).press("Enter");
      await eventually(
        async () => (await actions()).some((a) => a.title === "新的标题"),
        "the new title",
      );
      assert.equal(await byTitle("改标题"), undefined);
    });

    test("subtasks: added, completed, reordered by dragging and deleted", async () => {
      await openPanel("父任务一");
      const add = panel().getByRole("textbox", { name: "添加子任务" });
      await add.fill("   ");
      await add.press("Enter");
      for (const t of ["子一", "子二", "子三"]) {
        await add.fill(t);
        await add.press("Enter");
        await panel().getByRole("listitem", { name: t }).waitFor();
      }
      const parent = await byTitle("父任务一");
      const subs = () => call("list_subtasks", { parentId: parent.id });
      let list = await subs();
      assert.deepEqual(
        list.map((s) => `${s.title} ${s.status}`).sort(),
        ["子一 ready", "子三 ready", "子二 ready"].sort(),
      );
      await panel()
        .getByRole("region", { name: "子任务" })
        .getByLabel("子任务 0/3")
        .waitFor();

      await panel()
        .getByRole("listitem", { name: "子二" })
        .getByRole("checkbox", { name: "标记为完成" })
        .click();
      await eventually(
        async () =>
          (await subs()).find((s) => s.title === "子二").status === "done",
        "done",
      );
      await panel()
        .getByRole("region", { name: "子任务" })
        .getByLabel("子任务 1/3")
        .waitFor();

      // Drag 子三 above 子一.
      await dragTo(
        page,
        panel().getByRole("listitem", { name: "子三" }),
        panel().getByRole("listitem", { name: "子一" }),
        "子一",
      );
      await eventually(
        async () => (await subs())[0].title === "子三",
        "the new order",
      );

      await panel()
        .getByRole("listitem", { name: "子一" })
        .getByRole("button", { name: "更多操作" })
        .click();
      await page.getByRole("menuitem", { name: "删除任务" }).click();
      await page
        .getByRole("dialog", { name: "确认删除" })
        .getByRole("button", { name: "删除" })
        .click();
      await eventually(
        async () => (await subs()).every((s) => s.title !== "子一"),
        "the deletion",
      );
      await page.screenshot({ path: join(shots, "detail_panel.png") });
      list = await subs();
      assert.equal(list.length, 2);
    });

    test("a subtask opens in the panel with the way back to its parent", async () => {
      await panel()
        .getByRole("listitem", { name: "子三" })
        .getByText("子三", { exact: true })
        .click();
      await panel().getByRole("button", { name: "返回: 父任务一" }).click();
      await panel().getByRole("button", { name: "标题: 父任务一" }).waitFor();
      await page.keyboard.press("Escape");
      await page.getByText("选择一项来查看详情").waitFor();
      assert.deepEqual(problems, []);
    });
  });

  describe("reminders and follow-ups", () => {
    test("a reminder toast shows the database's text as text and opens the action", async () => {
      const a = await create("提醒的任务");
      await openInbox();
      await call("plugin:event|emit", {
        event: "reminder-triggered",
        payload: {
          reminder_id: 1,
          action_id: a.id,
          action_title: "提醒的任务",
          custom_title: "<b>粗体</b>",
        },
      });
      const t = toast("<b>粗体</b>");
      await t.waitFor();
      assert.equal(await t.locator("b").count(), 0);
      await t.getByRole("button", { name: "查看" }).click();
      await panel().getByRole("button", { name: "标题: 提醒的任务" }).waitFor();
    });

    test("a waiting action that is due brings one follow-up notification", async () => {
      await call("change_action_status", {
        id: (await create("跟进")).id,
        input: { status: "waiting" },
      });
      await call("update_action", {
        id: (await byTitle("跟进")).id,
        input: { due_date: "2000-01-01" },
      });
      await openInbox();
      const rec = await eventually(async () => {
        const r = await (await fetch(`${bridge.url}/__bridge/recorded`)).json();
        return r.notifications.some((n) => n.title === "该跟进了") && r;
      }, "the follow-up notification");
      assert.deepEqual(
        rec.notifications.filter((n) => n.title === "该跟进了"),
        [{ title: "该跟进了", body: "你有 1 个任务需要跟进" }],
      );
    });
  });

  describe("the AI dump", () => {
    before(async () => {
      await call("set_ai_config", {
        config: { apiUrl: ai.baseUrl, apiKey: "test-key", modelName: "fake" },
      });
    });

    test("streams items into the list, edits them and saves them all; a failed step is retried alone", async () => {
      const lee = (await call("list_persons", { includeArchived: false })).find(
        (p) => p.name === "李雷",
      );
      ai.state.reply = JSON.stringify([
        {
          title: "订会议室",
          status: "ready",
          energy: "low",
          dueDate: "2030-01-02",
        },
        { title: "等王总回复", status: "waiting", waitingForPersonId: 987654 },
        { title: "买咖啡豆", notes: "要深烘" },
      ]);
      await openInbox();
      await page.keyboard.press("Control+n");
      await dialog()
        .getByRole("textbox", { name: "倾倒" })
        .fill("明天订会议室，等王总回复，买咖啡豆");
      await page.keyboard.press("Control+Enter");
      const cards = dialog()
        .getByRole("region", { name: "解析结果" })
        .getByRole("listitem");
      await dialog().getByText("解析结果 (3 条)").waitFor();
      assert.equal(await cards.count(), 3);
      assert.equal(ai.state.requests.at(-1).auth, "Bearer test-key");
      assert.match(JSON.stringify(ai.state.requests.at(-1).body), /买咖啡豆/);

      const createdEvents = async () =>
        (
          await (await fetch(`${bridge.url}/__bridge/recorded`)).json()
        ).analytics.filter((e) => e.name === "action_created").length;
      const eventsBefore = await createdEvents();
      await cards
        .nth(0)
        .getByRole("textbox", { name: "任务标题" })
        .fill("订大会议室");
      // The AI named a person who does not exist: the waiting step fails after the batch.
      await dialog()
        .getByRole("button", { name: /全部保存/ })
        .click();
      await toast("保存失败").first().waitFor();
      const created = () =>
        actions().then((l) =>
          l.filter((a) =>
            ["订大会议室", "等王总回复", "买咖啡豆"].includes(a.title),
          ),
        );
      assert.equal((await created()).length, 3);

      await cards.nth(1).getByRole("button", { name: "选择人员" }).click();
      await page.getByRole("menuitem", { name: "李雷" }).click();
      await page.keyboard.press("Control+Shift+Enter");
      await toast("已创建 3 条任务").first().waitFor();
      const rows = await created();
      assert.equal(rows.length, 3, "the second save created nothing again");
      const waiting = rows.find((a) => a.title === "等王总回复");
      assert.equal(waiting.status, "waiting");
      assert.equal(waiting.waiting_for_person_id, lee.id);
      const first = rows.find((a) => a.title === "订大会议室");
      assert.equal(first.status, "ready");
      assert.equal(first.energy_level, "low");
      assert.equal(first.due_date, "2030-01-02");
      assert.equal(rows.find((a) => a.title === "买咖啡豆").notes, "要深烘");
      assert.equal(
        await createdEvents(),
        eventsBefore,
        "a dump save records no action_created",
      );
    });

    test("while rows still stream the save shortcut does nothing; rows without a title are marked and not saved", async () => {
      const items = [
        { title: "流一", status: "ready" },
        { title: "" },
        { title: "流二" },
        { title: "   " },
      ];
      ai.state.reply = JSON.stringify(items);
      // The first row is sent once the next one has begun.
      const third = '{"title":"流二"';
      ai.state.hold(JSON.stringify(items).indexOf(third) + third.length);
      const cards = dialog()
        .getByRole("region", { name: "解析结果" })
        .getByRole("listitem");
      try {
        await openInbox();
        await page.keyboard.press("Control+n");
        await dialog()
          .getByRole("textbox", { name: "倾倒" })
          .fill("流一，流二");
        await page.keyboard.press("Control+Enter");
        await cards.first().waitFor();
        await dialog().getByText("解析中... (2 条)").waitFor();
        // No project of the page's own (the seeded Inbox) is offered to the service.
        assert.doesNotMatch(
          JSON.stringify(ai.state.requests.at(-1).body),
          /Inbox/,
        );
        await page.keyboard.press("Control+Shift+Enter");
      } finally {
        ai.state.release();
      }
      await dialog().getByText("解析结果 (4 条)").waitFor();
      assert.equal(await dialog().count(), 1, "the dialog stayed open");
      assert.equal(
        await byTitle("流一"),
        undefined,
        "nothing was saved during the parse",
      );
      const untitled = dialog().getByRole("listitem", { name: "无标题任务" });
      assert.equal(await untitled.count(), 2);
      await untitled.first().getByText("没有标题，不会保存").waitFor();
      await cards
        .first()
        .getByRole("button", { name: "项目: 未分配项目" })
        .click();
      // Read the entries once the menu is open, and go on once it has closed.
      await page.getByRole("menuitem").first().waitFor();
      assert.ok(
        !(await page.getByRole("menuitem").allInnerTexts()).some((t) =>
          t.includes("Inbox"),
        ),
      );
      await page.keyboard.press("Escape");
      await page.getByRole("menu").waitFor({ state: "detached" });
      assert.equal(
        await dialog().count(),
        1,
        "Escape in a card's menu kept the dialog",
      );
      // A title cleared by the user is not saved either.
      await cards.nth(2).getByRole("textbox", { name: "任务标题" }).fill("");
      await dialog().getByRole("button", { name: "全部保存 (1)" }).waitFor();
      await cards
        .nth(2)
        .getByRole("textbox", { name: "任务标题" })
        .fill("流二");
      const before = (await actions()).length;
      await dialog().getByRole("button", { name: "全部保存 (2)" }).click();
      await toast("已创建 2 条任务").first().waitFor();
      const after = await actions();
      assert.equal(after.length, before + 2);
      assert.deepEqual(
        after.filter((a) => !a.title.trim()),
        [],
        "no untitled action",
      );
      assert.equal((await byTitle("流一")).status, "ready");
      assert.ok(await byTitle("流二"));
    });

    test("in an 800 x 600 window six parsed rows leave 全部保存 in view", async () => {
      ai.state.reply = JSON.stringify(
        [1, 2, 3, 4, 5, 6].map((i) => ({ title: `第${i}件事`, notes: "一行备注" })),
      );
      await page.setViewportSize({ width: 800, height: 600 });
      try {
        await openInbox();
        await page.keyboard.press("Control+n");
        await dialog().getByRole("textbox", { name: "倾倒" }).fill("六件事");
        await page.keyboard.press("Control+Enter");
        await dialog().getByText("解析结果 (6 条)").waitFor();
        const save = dialog().getByRole("button", { name: "全部保存 (6)" });
        await save.waitFor();
        // In view without scrolling anything: the point at its middle is the button itself.
        const box = await save.boundingBox();
        assert.ok(box.y >= 0 && box.y + box.height <= 600, `全部保存 at ${box.y}..${box.y + box.height}`);
        const onTop = await page.evaluate(
          ([x, y]) => document.elementFromPoint(x, y)?.closest("button")?.textContent.startsWith("全部保存"),
          [box.x + box.width / 2, box.y + box.height / 2],
        );
        assert.ok(onTop, "全部保存 is visible where it lies");
        // The rows scroll in their own list, the last one reachable.
        const cards = dialog().getByRole("region", { name: "解析结果" }).getByRole("listitem");
        await cards.nth(5).scrollIntoViewIfNeeded();
        assert.ok(await cards.nth(5).isVisible());
        await page.keyboard.press("Escape");
      } finally {
        await page.setViewportSize({ width: 1200, height: 800 });
      }
    });

    test("a parse with no items says so and shows no rows", async () => {
      ai.state.reply = "[]";
      await page.keyboard.press("Control+n");
      await dialog()
        .getByRole("textbox", { name: "倾倒" })
        .fill("今天天气不错");
      await dialog().getByRole("button", { name: "AI 解析" }).click();
      await toast("未从文本中识别出任务").first().waitFor();
      assert.equal(
        await dialog()
          .getByRole("button", { name: /全部保存/ })
          .count(),
        0,
      );
      await page.keyboard.press("Escape");
    });
  });
});
