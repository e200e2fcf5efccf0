// The page over the database of a long-used program in the real window: 10,000 top-level actions
// (3,000 ready in 30 projects, 2,000 in the inbox, 5,000 done over the past year) and 20,000
// subtasks (big_database.mjs). Today, Inbox and Done show their rows, a status change by the
// row's circle and one through the row's menu reach the database and the lists, a drag in the
// Inbox holds across a reload, Done scrolled to its end shows its oldest action, and End and
// Home take Today to its last row and back to its top.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import {
  doneTitle,
  inboxTitle,
  makeBigDatabase,
  readyTitle,
} from "./big_database.mjs";
import { Key, ProgramWindow, sessionEndTest } from "./harness.mjs";

// In the page: scrolls the page's scrolling element (the tallest one in the page area) to its
// end; answers whether it was there already.
const TO_END = `
const el = [...document.querySelectorAll("main, main *")]
  .filter((e) => { const s = getComputedStyle(e).overflowY; return (s === "auto" || s === "scroll") && e.scrollHeight > e.clientHeight; })
  .sort((a, b) => b.scrollHeight - a.scrollHeight)[0];
if (!el) return true;
const atEnd = el.scrollTop + el.clientHeight >= el.scrollHeight - 2;
el.scrollTop = el.scrollHeight;
return atEnd;
`;

describe("the real window over 10,000 actions", () => {
  let w;
  let shape;
  const statusOf = async (title) =>
    (await w.invoke("list_actions", { filter: null })).find(
      (a) => a.title === title,
    )?.status;
  const nav = async (name) =>
    w.click("link", new RegExp(`^${name}`), {
      within: await w.find("navigation", "主导航"),
    });

  before(async () => {
    w = await ProgramWindow.start({
      prepare: async (dataHome) => {
        ({ shape } = await makeBigDatabase(dataHome, 10_000));
      },
    });
    await w.find("heading", "今天");
  });

  after(async () => {
    await w?.stop();
  });

  test("Today shows its rows, and a row's circle marks it done and takes it off Today", async () => {
    const first = await w.find("listitem", readyTitle(1), { exact: false });
    await w.find("listitem", readyTitle(31), { exact: false }); // the next row of the first project
    await w.click("checkbox", `标记为完成：${readyTitle(1)}`, { within: first, exact: false });
    await w.gone("listitem", readyTitle(1), { exact: false });
    await w.eventually(
      async () => (await statusOf(readyTitle(1))) === "done",
      "the action done in the database",
    );
    await w.find("listitem", readyTitle(31), { exact: false });
  });

  test("Inbox shows its rows, and the row menu makes one actionable", async () => {
    await nav("收件箱");
    await w.find("heading", "收件箱");
    const row = await w.find("listitem", inboxTitle(1), { exact: false });
    await w.find("listitem", inboxTitle(2), { exact: false });
    await w.click("button", `更多操作：${inboxTitle(1)}`, { within: row, exact: false });
    await w.click("menuitem", "标记可行动");
    await w.toast("已标记为可行动");
    await w.gone("listitem", inboxTitle(1), { exact: false });
    await w.eventually(
      async () => (await statusOf(inboxTitle(1))) === "ready",
      "the action ready in the database",
    );
  });

  test("a row dragged in the Inbox lands where it was dropped and keeps its place after a reload", async () => {
    const [moved, target] = [inboxTitle(3), inboxTitle(2)];
    const from = await (
      await w.find("listitem", moved, { exact: false })
    ).getRect();
    const to = await (
      await w.find("listitem", target, { exact: false })
    ).getRect();
    // The pointer in small steps, as a hand drags (the page's drags start after 8 pixels).
    const x = Math.round(from.x + 40);
    // The row's own line, above its unfolded subtasks.
    const y0 = Math.round(from.y + 20);
    const y1 = Math.round(to.y + 4);
    const drag = w.session
      .actions()
      .move({ x, y: y0 })
      .press()
      .move({ x, y: y0 - 12, duration: 50 });
    for (let i = 1; i <= 12; i++)
      drag.move({
        x,
        y: Math.round(y0 - 12 + ((y1 - y0 + 12) * i) / 12),
        duration: 30,
      });
    await drag.release().perform();
    const order = async () => {
      const list = await w.invoke("list_actions", { filter: null });
      const at = (t) => list.find((a) => a.title === t).sort_order;
      return [at(moved), at(target)];
    };
    await w.eventually(async () => {
      const [m, t] = await order();
      return m < t;
    }, `${moved} stored above ${target}`);
    await w.session.navigate().refresh();
    await w.find("heading", "收件箱");
    // The drawn rows, read at once in the page: the list may still draw rows again while it
    // measures them. The top-level rows only: their unfolded subtasks are list items too.
    const firstTwo = () =>
      w.session.executeScript(
        `const list = document.querySelector('main [aria-label="收件箱"]');
         return list ? [...list.querySelectorAll("li[aria-label]")].map((li) => li.getAttribute("aria-label")) : [];`,
      );
    const shown = await w.eventually(async () => {
      const labels = (await firstTwo())
        .filter((t) => t.startsWith("想法"))
        .slice(0, 2);
      return labels.length === 2 && labels;
    }, "the Inbox's first rows after the reload");
    assert.deepEqual(shown, [moved, target]);
  });

  test("Done shows the latest first, and its end shows the oldest action", async () => {
    await nav("已完成");
    await w.find("heading", "已完成");
    // Done just now, so above every action done in the past year.
    await w.find("listitem", readyTitle(1), { exact: false });
    await w.find("listitem", doneTitle(1), { exact: false });
    const oldest = doneTitle(shape.done);
    await w.eventually(async () => {
      await w.session.executeScript(TO_END);
      return w.query("listitem", oldest, { exact: false });
    }, `Done scrolled to its end showing ${oldest}`);
    assert.equal(await statusOf(oldest), "done");
  });

  test("End and Home take Today to its last row and back to its top", async () => {
    await nav("今天");
    await w.find("heading", "今天");
    // The row's own stop of the Tab key holds the focus.
    const first = await w.find("listitem", readyTitle(31), { exact: true });
    await w.session.executeScript("arguments[0].querySelector(\"[tabindex='0']\").focus();", first);
    // Where the page's scrolling element is, once it has kept still for half a second.
    const place = () =>
      w.session.executeScript(`
        let s = document.querySelector("main [data-virtual-list]").parentElement;
        while (s && !/(auto|scroll)/.test(getComputedStyle(s).overflowY)) s = s.parentElement;
        return [s.scrollTop, s.scrollHeight - s.clientHeight];`);
    const settled = async () => {
      let last = null;
      let still = 0;
      return w.eventually(async () => {
        await new Promise((r) => setTimeout(r, 100));
        const now = await place();
        still = last && now[0] === last[0] && now[1] === last[1] ? still + 1 : 0;
        last = now;
        return still >= 5 && now;
      }, "Today to keep still");
    };
    for (let i = 0; i < 2; i++) {
      await w.press(Key.END);
      const [top, max] = await settled();
      assert.ok(max - top < 2, `End stops ${max - top} px short`);
    }
    const last = await w.find("listitem", readyTitle(shape.ready), { exact: true });
    const rect = await last.getRect();
    const height = await w.session.executeScript("return innerHeight;");
    assert.ok(rect.y >= 0 && rect.y + 20 <= height, `${readyTitle(shape.ready)} at ${rect.y} of ${height}`);
    await w.shot("long_today_end");

    await w.press(Key.HOME);
    assert.equal((await settled())[0], 0);
    await w.find("heading", "今天");
  });

  sessionEndTest(() => w);
});
