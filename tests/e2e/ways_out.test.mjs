// Ways out and ways through: the row menu's dialogs close on their backdrop (Escape in a field
// of theirs closes only the field), a reminder's "查看" shows the action wherever the user is, an unknown address keeps the frame, and toasts leave
// the panel's status bar and a dialog's buttons free. Checked through the bridge.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { eventually, pageSession } from "./harness.mjs";
import { detailPanel, rowOf, toastOf } from "./page_parts.mjs";

describe("ways out", () => {
  let bridge;
  let browser;
  let page;
  const problems = [];
  let call;

  const panel = () => detailPanel(page);
  const toast = (text) => toastOf(page, text);
  const row = (title) => rowOf(page, title);
  // A fired reminder's toast, named `title`. The page subscribes to the event just after it
  // loads, so the event is sent again until its toast shows.
  const remind = async (a, title) => {
    const shown = toast(title);
    await eventually(async () => {
      if ((await shown.count()) > 0) return true;
      await call("plugin:event|emit", {
        event: "reminder-triggered",
        payload: { reminder_id: 1, action_id: a.id, action_title: title, custom_title: null },
      });
      return false;
    }, `the toast ${title}`);
    return shown.first();
  };
  async function visit(path) {
    await page.goto(`${bridge.url}${path}`);
    await page.getByRole("navigation").first().waitFor();
  }
  // Whether two boxes share any point.
  const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

  pageSession(problems, (s) => ({ bridge, call, browser, page } = s));

  test("the row menu's waiting, blocker and delete dialogs close on a click on the backdrop", async () => {
    const a = await call("create_action", { input: { title: "菜单里的" } });
    await visit("/inbox");
    for (const [entry, title] of [
      ["标记等待某人", "标记等待某人"],
      ["标记为阻塞", "标记为阻塞"],
      ["删除任务", "确认删除"],
    ]) {
      await row("菜单里的").getByRole("button", { name: "更多操作" }).click();
      await page.getByRole("menuitem", { name: entry }).click();
      const dialog = page.getByRole("dialog", { name: title });
      await dialog.waitFor();
      await page.mouse.click(8, 8);
      await dialog.waitFor({ state: "detached" });
    }
    // Nothing was changed, and the clicks reached neither the row nor the panel.
    const stored = await call("get_action", { id: a.id });
    assert.equal(stored.status, "inbox");
    await page.getByText("选择一项来查看详情").waitFor();
    assert.deepEqual(problems, []);
  });

  test("查看 on a reminder shows the action where there is a panel, and takes the user to one elsewhere", async () => {
    const a = await call("create_action", { input: { title: "提醒要看的" } });
    for (const path of ["/settings", "/collections", "/ai", "/help"]) {
      await visit(path);
      await (await remind(a, `提醒 ${path}`)).getByRole("button", { name: "查看" }).click();
      await panel().getByRole("button", { name: "标题: 提醒要看的" }).waitFor();
      await page.keyboard.press("Escape");
      await panel().waitFor({ state: "detached" });
    }
    // Where the page has a panel, the user stays there.
    await visit("/waiting");
    await (await remind(a, "提醒 /waiting")).getByRole("button", { name: "查看" }).click();
    await panel().getByRole("button", { name: "标题: 提醒要看的" }).waitFor();
    assert.equal(new URL(page.url()).pathname, "/waiting");
    assert.deepEqual(problems, []);
  });

  test("查看 on the Projects page with no project chosen shows the action within its project", async () => {
    const project = await call("create_project", { input: { name: "提醒的项目", color: "blue" } });
    const inProject = await call("create_action", { input: { title: "项目里的提醒", project_id: project.id } });
    const loose = await call("create_action", { input: { title: "没有项目的提醒" } });
    for (const [a, entry] of [
      [inProject, () => page.getByRole("listitem", { name: "提醒的项目", exact: true })],
      [loose, () => page.getByRole("button", { name: /^无项目/ })],
    ]) {
      await visit("/projects");
      await page.getByText("选择一个项目查看详情").waitFor();
      await (await remind(a, a.title)).getByRole("button", { name: "查看" }).click();
      await panel().getByRole("button", { name: `标题: ${a.title}` }).waitFor();
      assert.equal(new URL(page.url()).pathname, "/projects");
      await page.keyboard.press("Escape");
      await panel().waitFor({ state: "detached" });
      // Behind the panel, the action's project (or the actions without one) is what is shown.
      assert.equal(await entry().getAttribute("aria-current"), "true");
    }
    assert.deepEqual(problems, []);
  });

  test("Escape in the waiting dialog's new-contact field closes only the field and keeps the typed name", async () => {
    await call("create_action", { input: { title: "等人的" } });
    await visit("/inbox");
    await row("等人的").getByRole("button", { name: "更多操作" }).click();
    await page.getByRole("menuitem", { name: "标记等待某人" }).click();
    const dialog = page.getByRole("dialog", { name: "标记等待某人" });
    await dialog.getByRole("button", { name: "添加联系人" }).click();
    await dialog.getByRole("textbox", { name: "联系人姓名" }).fill("赵六");
    await page.keyboard.press("Escape");
    await dialog.getByRole("textbox", { name: "联系人姓名" }).waitFor({ state: "detached" });
    assert.ok(await dialog.isVisible(), "the dialog stays open");
    await dialog.getByRole("button", { name: "添加联系人" }).click();
    assert.equal(await dialog.getByRole("textbox", { name: "联系人姓名" }).inputValue(), "赵六");
    // A second Escape, outside the field, closes the dialog.
    await dialog.getByRole("button", { name: "取消" }).focus();
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.deepEqual(problems, []);
  });

  test("an action that no longer exists shows the not-found state; a deleted shown one leaves the placeholder", async () => {
    const gone = await call("create_action", { input: { title: "已删的" } });
    await call("delete_action", { id: gone.id });
    await visit("/inbox");
    await (await remind(gone, "已删的")).getByRole("button", { name: "查看" }).click();
    await panel().getByText("找不到这个任务").waitFor();
    await panel().getByRole("button", { name: "关闭" }).click();
    await page.getByText("选择一项来查看详情").waitFor();

    // The shown action deleted from its row's menu: the column shows its placeholder.
    const shown = await call("create_action", { input: { title: "在看的" } });
    await page.reload();
    await row("在看的").getByText("在看的", { exact: true }).click();
    await panel().getByRole("button", { name: "标题: 在看的" }).waitFor();
    await row("在看的").getByRole("button", { name: "更多操作" }).click();
    await page.getByRole("menuitem", { name: "删除任务" }).click();
    await page.getByRole("dialog", { name: "确认删除" }).getByRole("button", { name: "删除" }).click();
    await page.getByText("选择一项来查看详情").waitFor();
    await eventually(async () => !(await call("list_actions", { filter: null })).some((x) => x.id === shown.id), "the deletion");
    assert.deepEqual(problems, []);
  });

  test("an unknown address shows the frame with a word and the way to Today", async () => {
    await page.goto(`${bridge.url}/no-such-page`);
    await page.getByRole("heading", { name: "页面不存在" }).waitFor();
    await page.getByRole("link", { name: "收件箱" }).first().waitFor();
    await page.getByRole("link", { name: "返回今天" }).click();
    await page.getByRole("heading", { name: "今天", level: 1 }).waitFor();
    assert.equal(new URL(page.url()).pathname, "/today");
    assert.deepEqual(problems, []);
  });

  test("toasts leave the panel's status bar and the blocker form's buttons free", async () => {
    const a = await call("create_action", { input: { title: "有提示的" } });
    await visit("/inbox");
    await row("有提示的").getByText("有提示的", { exact: true }).click();
    const bar = panel().getByRole("button", { name: "标记可行动" });
    await bar.waitFor();
    const first = await remind(a, "第一条提示");
    await eventually(async () => !overlap(await first.boundingBox(), await bar.boundingBox()), "a toast clear of the bar");
    // The lift is the toast area's own: a custom property in the root's inline style, written at
    // each opening of the panel, costs the web engine memory it keeps.
    assert.equal(await page.evaluate(() => document.documentElement.getAttribute("style")), null);
    // The blocker form grows the bar: the toast moves up with it.
    await panel().getByRole("button", { name: "更多操作" }).click();
    await page.getByRole("menuitem", { name: "标记为阻塞" }).click();
    const buttons = panel().getByRole("button", { name: /^(取消|确认阻塞|标记为阻塞)$/ });
    await buttons.first().waitFor();
    await remind(a, "第二条提示");
    const toasts = page.locator("[data-sonner-toast]");
    await eventually(async () => {
      for (const t of await toasts.all()) {
        const box = await t.boundingBox();
        for (const b of await buttons.all()) if (box && overlap(box, await b.boundingBox())) return false;
      }
      return true;
    }, "toasts clear of the form's buttons");

    // A dialog's buttons stay on top of any toast over them (the panel stays open, so the
    // toasts are lifted into the dialog's height; the window is wide enough for the panel to
    // stand beside the list, whose row menu it would cover in a narrower one).
    await panel().getByRole("button", { name: "取消" }).click();
    await page.setViewportSize({ width: 1100, height: 600 });
    try {
      await row("有提示的").getByRole("button", { name: "更多操作" }).click();
      await page.getByRole("menuitem", { name: "标记为阻塞" }).click();
      const dialog = page.getByRole("dialog", { name: "标记为阻塞" });
      await dialog.waitFor();
      const third = await remind(a, "第三条提示");
      // Once in place (it slides in), the toast lies over the dialog's box.
      await eventually(async () => overlap(await third.boundingBox(), await dialog.boundingBox()), "a toast over the dialog");
      // A modal dialog leaves the rest of the page without pointer events, which would hide the
      // toast from the hit test; with them back on it, the hit test tells what is painted on top.
      await page.addStyleTag({ content: "[data-sonner-toaster], [data-sonner-toast] { pointer-events: auto !important; }" });
      for (const b of await dialog.getByRole("button").all()) {
        const box = await b.boundingBox();
        const onTop = await page.evaluate(
          ([x, y]) => !!document.elementFromPoint(x, y)?.closest("[role=dialog]"),
          [box.x + box.width / 2, box.y + box.height / 2],
        );
        assert.ok(onTop, `the dialog's button ${await b.innerText()} is not covered`);
      }
      await dialog.getByRole("button", { name: "取消" }).click();
    } finally {
      await page.setViewportSize({ width: 1200, height: 800 });
    }
    assert.deepEqual(problems, []);
  });

  test("a panel closed with a click leaves none of its elements alive", async () => {
    const a = await call("create_action", { input: { title: "关上就放下" } });
    for (let i = 0; i < 30; i++) await call("create_progress", { actionId: a.id, input: { content: `第 ${i} 条记录` } });
    await visit("/inbox");
    const cdp = await browser.context.newCDPSession(page);
    // The elements still alive after a full collection, shown or not.
    const alive = async () => {
      await cdp.send("HeapProfiler.collectGarbage");
      return (await cdp.send("Memory.getDOMCounters")).nodes;
    };
    const open = async () => {
      await row("关上就放下").getByText("关上就放下", { exact: true }).click();
      await panel().getByRole("listitem", { name: /^进度 / }).nth(29).waitFor();
    };
    const closed = () => page.getByText("选择一项来查看详情").waitFor();
    // Once first, so that what the page builds only once is there before the count; closed
    // from the keyboard, the last element pressed stays the row.
    await open();
    await page.keyboard.press("Escape");
    await closed();
    const before = await alive();
    await open();
    const shown = await alive();
    await panel().getByRole("button", { name: /^关闭/ }).click();
    await closed();
    // The last element pressed was the close button in the panel: the page remembers it only
    // weakly, so the panel's tree goes with the panel.
    const left = await alive();
    assert.ok(shown - before > 300, `the panel with its log has hundreds of elements (${shown - before})`);
    assert.ok(left - before < 30, `${left - before} elements outlived the closed panel`);
    assert.deepEqual(problems, []);
  });
});
