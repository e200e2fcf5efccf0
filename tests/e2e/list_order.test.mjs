// Orders that must hold across a reload: rows and subtasks made on the page, a drag after them,
// and reminder chips, compared before and after a reload and with what the database lists.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { dragTo, eventually, pageSession } from "./harness.mjs";
import { detailPanel } from "./page_parts.mjs";

const pad = (n) => String(n).padStart(2, "0");
// The local date `n` days from now, as the reminders store it.
const localDateIn = (n) => {
  const d = new Date();
  d.setDate(d.getDate() + n);
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
};

describe("orders across a reload", () => {
  let bridge;
  let browser;
  let page;
  const problems = [];
  let call;

  const panel = () => detailPanel(page);
  const inboxList = () => page.getByRole("list", { name: "收件箱" });
  const labels = (scope) => scope.evaluateAll((els) => els.map((e) => e.getAttribute("aria-label")));
  const inboxTitles = () => labels(inboxList().getByRole("listitem"));
  const storedInbox = async () =>
    (await call("list_actions", { filter: { status: "inbox", no_project: true } })).map((a) => a.title);
  async function openInbox() {
    await page.goto(`${bridge.url}/inbox`);
    await page.getByRole("heading", { name: "收件箱", level: 1 }).waitFor();
  }

  pageSession(problems, (s) => ({ bridge, call, browser, page } = s));

  test("a row added where the order numbers reach their cap, then dragged, keeps its place", async () => {
    // The rows are removed again whatever happens, so the next tests start from an empty list.
    try {
      const made = [];
      for (const title of ["一号", "二号"]) made.push(await call("create_action", { input: { title } }));
      await call("reorder_actions", {
        items: [
          { id: made[0].id, sort_order: 2147483000 },
          { id: made[1].id, sort_order: 2147483647 },
        ],
      });
      await openInbox();
      await page.getByText("2 项待处理").waitFor();
      const add = page.getByRole("textbox", { name: "添加到收件箱..." });
      await add.fill("三号");
      await add.press("Enter");
      await inboxList().getByRole("listitem", { name: "三号" }).waitFor();
      assert.deepEqual(await inboxTitles(), ["一号", "二号", "三号"]);
      assert.deepEqual(await storedInbox(), ["一号", "二号", "三号"]);

      // The backend renumbered the list to make room: a drag must place the row by the new numbers.
      await dragTo(page, inboxList().getByRole("listitem", { name: "三号" }), inboxList().getByRole("listitem", { name: "二号" }), "二号");
      const expected = ["一号", "三号", "二号"];
      await eventually(async () => JSON.stringify(await storedInbox()) === JSON.stringify(expected), "the stored order").catch(
        async (e) => assert.fail(`${e.message}; stored ${JSON.stringify(await storedInbox())}`),
      );
      assert.deepEqual(await inboxTitles(), expected);
      await page.reload();
      await page.getByText("3 项待处理").waitFor();
      assert.deepEqual(await inboxTitles(), expected);
    } finally {
      for (const a of await call("list_actions", { filter: null })) await call("delete_action", { id: a.id });
    }
    assert.deepEqual(problems, []);
  });

  test("rows added on the page and then dragged keep their order after a reload", async () => {
    for (const title of ["一号", "二号"]) await call("create_action", { input: { title } });
    await openInbox();
    await page.getByText("2 项待处理").waitFor();
    const add = page.getByRole("textbox", { name: "添加到收件箱..." });
    for (const title of ["三号", "四号"]) {
      await add.fill(title);
      await add.press("Enter");
      await inboxList().getByRole("listitem", { name: title }).waitFor();
    }
    const added = await inboxTitles();
    assert.deepEqual(added.slice(2), ["三号", "四号"], "new rows show at the end");

    // The newest row dragged onto the first one.
    await dragTo(page, inboxList().getByRole("listitem", { name: "四号" }), inboxList().getByRole("listitem", { name: added[0] }), added[0]);
    const expected = ["四号", ...added.slice(0, 3)];
    await eventually(async () => JSON.stringify(await storedInbox()) === JSON.stringify(expected), "the stored order").catch(
      async (e) => assert.fail(`${e.message}; stored ${JSON.stringify(await storedInbox())}`),
    );
    assert.deepEqual(await inboxTitles(), expected);

    await page.reload();
    await page.getByText("4 项待处理").waitFor();
    assert.deepEqual(await inboxTitles(), expected);
    assert.deepEqual(problems, []);
  });

  test("subtasks added in the panel stay at the end after a reload", async () => {
    const parent = (await call("list_actions", { filter: null })).find((a) => a.title === "一号");
    // A subtask that was moved once: its order is no longer the first one's.
    const first = await call("create_action", { input: { title: "甲", parent_id: parent.id } });
    await call("reorder_actions", { items: [{ id: first.id, sort_order: 5 }] });
    await openInbox();
    await inboxList().getByRole("listitem", { name: "一号" }).getByText("一号", { exact: true }).click();
    const add = panel().getByRole("textbox", { name: "添加子任务" });
    const subtaskTitles = () => labels(panel().getByRole("region", { name: "子任务" }).getByRole("listitem"));
    await panel().getByRole("listitem", { name: "甲" }).waitFor();
    for (const title of ["乙", "丙"]) {
      await add.fill(title);
      await add.press("Enter");
      await panel().getByRole("listitem", { name: title }).waitFor();
    }
    const expected = ["甲", "乙", "丙"];
    assert.deepEqual(await subtaskTitles(), expected);
    assert.deepEqual((await call("list_subtasks", { parentId: parent.id })).map((s) => s.title), expected);

    await page.reload();
    await inboxList().getByRole("listitem", { name: "一号" }).getByText("一号", { exact: true }).click();
    await panel().getByRole("listitem", { name: "丙" }).waitFor();
    assert.deepEqual(await subtaskTitles(), expected);
    assert.deepEqual(problems, []);
  });

  test("a reminder added in the panel takes its place by time, as after a reload", async () => {
    const a = (await call("list_actions", { filter: null })).find((x) => x.title === "二号");
    await call("create_reminder", { actionId: a.id, input: { remind_at: `${localDateIn(5)} 09:00:00` } });
    await openInbox();
    await inboxList().getByRole("listitem", { name: "二号" }).getByText("二号", { exact: true }).click();
    const card = panel().getByRole("region", { name: "提醒" });
    const chips = () => labels(card.getByRole("listitem", { name: /^提醒 / }));
    await eventually(async () => (await chips()).length === 1, "the stored reminder");
    // The default time of a new reminder is tomorrow at 09:00: before the stored one.
    await card.getByRole("button", { name: "添加提醒" }).click();
    await card.getByRole("button", { name: "确认" }).click();
    await card.getByRole("listitem", { name: "提醒 明天 09:00", exact: true }).waitFor();
    const shown = await chips();
    assert.equal(shown[0], "提醒 明天 09:00");
    const stored = await call("list_reminders", { actionId: a.id });
    assert.deepEqual(
      stored.map((r) => r.remind_at),
      [`${localDateIn(1)} 09:00:00`, `${localDateIn(5)} 09:00:00`],
    );

    await page.reload();
    await inboxList().getByRole("listitem", { name: "二号" }).getByText("二号", { exact: true }).click();
    await card.getByRole("listitem", { name: "提醒 明天 09:00", exact: true }).waitFor();
    assert.deepEqual(await chips(), shown);
    assert.deepEqual(problems, []);
  });
});
