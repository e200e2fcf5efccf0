// Today's three focus slots and a timed focus session, driven in headless chromium against the
// real backend behind kelmora-test-bridge; the slots are checked in the database.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { bridgeClient, dragTo, eventually, root, startBridge, startBrowser, watchedPage } from "./harness.mjs";
import { toastOf } from "./page_parts.mjs";

const shots = join(root, "build/e2e");
const MINUTE = 60_000;

describe("Today's focus slots and the focus session", () => {
  let bridge;
  let browser;
  let page;
  const problems = [];

  const call = (cmd, args) => bridgeClient(bridge.url).call(cmd, args);
  const recorded = () => bridgeClient(bridge.url).recorded();
  const actionById = async (id) => call("get_action", { id });
  const create = (title, extra = {}) => call("create_action", { input: { title, status: "ready", ...extra } });
  const today = () => new Date().toISOString().slice(0, 10);
  const yesterday = () => new Date(Date.now() - 86_400_000).toISOString().slice(0, 10);


  const slots = () => page.getByRole("list", { name: "最重要的事" });
  const card = (title) => slots().getByRole("listitem", { name: title, exact: true });
  const slotOf = async (id) => {
    const a = await actionById(id);
    return a.focus_date === today() ? a.focus_slot : null;
  };
  const toast = (text) => toastOf(page, text);


  before(async () => {
    mkdirSync(shots, { recursive: true });
    bridge = await startBridge();
    browser = await startBrowser();
    page = await watchedPage(browser, problems);
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
  });

  test("the first visit of a day shows the notice and stores the UTC date", async () => {
    await page.goto(`${bridge.url}/today`);
    await page.getByText("新的一天，选择今日最重要的 3 件事").waitFor();
    assert.equal(await page.evaluate(() => localStorage.getItem("kelmora_last_visit_date")), today());
    for (const n of [1, 2, 3]) await page.getByRole("button", { name: `点击选择第 ${n} 件重要的事` }).waitFor();
    await page.getByText("没有可行动的任务。先处理你的收件箱吧。").waitFor();
    // The same day again: no notice.
    await page.reload();
    await page.getByRole("button", { name: "点击选择第 1 件重要的事" }).waitFor();
    assert.equal(await page.getByText("新的一天，选择今日最重要的 3 件事").count(), 0);
    assert.deepEqual(problems, []);
  });

  test("yesterday's open focus actions are carried over on the next day's first load", async () => {
    const project = await call("create_project", { input: { name: "Launch", color: "green" } });
    const carried = await create("Carried over", { project_id: project.id, notes: "**bold** notes" });
    const finished = await create("Finished yesterday");
    const kept = await create("Kept slot");
    await call("set_focus_slot", { id: carried.id, input: { slot: "mit2", date: yesterday() } });
    await call("set_focus_slot", { id: finished.id, input: { slot: "mit1", date: yesterday() } });
    await call("change_action_status", { id: finished.id, input: { status: "done" } });
    await call("set_focus_slot", { id: kept.id, input: { slot: "mit1", date: today() } });
    await call("create_action", { input: { title: "Carried sub", parent_id: carried.id } });

    await page.evaluate((d) => localStorage.setItem("kelmora_last_visit_date", d), yesterday());
    await page.reload();
    await card("Carried over").waitFor();
    await card("Kept slot").waitFor();
    assert.equal(await slotOf(carried.id), "mit2");
    assert.equal((await actionById(finished.id)).focus_date, yesterday(), "a done action stays on its day");
    assert.equal(await page.evaluate(() => localStorage.getItem("kelmora_last_visit_date")), today());
    // The card shows the project, the notes as plain text and the subtask counter.
    const text = await card("Carried over").innerText();
    assert.match(text, /Launch/);
    assert.match(text, /bold notes/);
    assert.match(text, /0\/1/);
    assert.deepEqual(problems, []);
  });

  test("a slot is given through the chooser, swapped by dragging and cleared", async () => {
    const waiting = await create("Waiting on Bob");
    await call("change_action_status", { id: waiting.id, input: { status: "waiting" } });
    await create("Tidy desk");
    await page.reload();
    await page.getByRole("button", { name: "点击选择第 3 件重要的事" }).click();
    const picker = page.getByRole("dialog", { name: "选择第 3 件重要的事" });
    // Actions holding a slot today are not offered; a waiting one is.
    assert.equal(await picker.getByRole("button", { name: "Kept slot" }).count(), 0);
    await picker.getByPlaceholder("搜索 Actions...").fill("BOB");
    assert.equal(await picker.getByRole("button", { name: "Tidy desk" }).count(), 0);
    await picker.getByRole("button", { name: "Waiting on Bob" }).click();
    await picker.getByRole("button", { name: "确认" }).click();
    await toast("已添加到今日重要的事").waitFor();
    await card("Waiting on Bob").waitFor();
    assert.equal(await slotOf(waiting.id), "mit3");

    // Drag the third card onto the first: the two swap slots.
    const kept = (await call("list_actions", { filter: null })).find((a) => a.title === "Kept slot");
    await dragTo(page, card("Waiting on Bob").getByRole("button", { name: "拖动 Waiting on Bob" }), card("Kept slot"), "Kept slot");
    await eventually(
      async () => (await slotOf(waiting.id)) === "mit1" && (await slotOf(kept.id)) === "mit3",
      "the swap",
    );
    mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: join(shots, "today.png") });

    // Clearing a card frees its slot.
    await card("Kept slot").getByRole("button", { name: "移出最重要的事" }).click();
    await eventually(async () => (await slotOf(kept.id)) === null, "the cleared slot");
    await page.getByRole("button", { name: "点击选择第 3 件重要的事" }).waitFor();
    assert.deepEqual(problems, []);
  });

  test("a card's subtask checkbox completes and reopens the subtask", async () => {
    const sub = (await call("list_all_subtasks")).find((a) => a.title === "Carried sub");
    const box = card("Carried over").getByRole("checkbox", { name: "Carried sub" });
    await box.click();
    await eventually(async () => (await actionById(sub.id)).status === "done", "the done subtask");
    await card("Carried over").getByText("1/1").waitFor();
    await box.click();
    await eventually(async () => (await actionById(sub.id)).status === "ready", "the reopened subtask");
  });

  test("a focus session runs its work phase and its break on the clock, with notices and events", async () => {
    await page.clock.install();
    await page.goto(`${bridge.url}/today`);
    await page.getByRole("button", { name: "选择番茄时长" }).click();
    await page.getByRole("dialog", { name: "选择番茄时长" }).getByRole("button", { name: /25 \/ 5/ }).click();
    await page.waitForURL("**/focus");
    const timer = page.getByRole("timer");
    await page.getByText("专注中", { exact: true }).waitFor();
    assert.match(await timer.innerText(), /^2[45]:\d\d$/);
    // Today's focus actions are in the session.
    await page.getByRole("heading", { name: "进行中的 Action (2)" }).waitFor();

    // Adding a ready action starts it; removing it sets it back to ready.
    await page.getByRole("button", { name: "添加" }).click();
    const picker = page.getByRole("dialog", { name: "添加 Action" });
    await picker.getByRole("button", { name: /Tidy desk/ }).click();
    await picker.getByRole("button", { name: "完成" }).click();
    const tidy = (await call("list_actions", { filter: null })).find((a) => a.title === "Tidy desk");
    await eventually(async () => (await actionById(tidy.id)).status === "doing", "the started action");
    await page.getByRole("heading", { name: "进行中的 Action (3)" }).waitFor();
    await page.getByRole("listitem", { name: "Tidy desk" }).getByRole("button", { name: "移除" }).click();
    await eventually(async () => (await actionById(tidy.id)).status === "ready", "the action back to ready");

    await page.clock.runFor(25 * MINUTE + 2000);
    await page.getByText("休息中").waitFor();
    assert.match(await timer.innerText(), /^0[45]:\d\d$/);
    await page.screenshot({ path: join(shots, "focus_break.png") });
    await page.clock.runFor(5 * MINUTE + 2000);
    await page.getByText("休息结束", { exact: true }).waitFor();
    await page.getByRole("button", { name: "开始下一轮" }).waitFor();
    assert.equal(await page.getByRole("button", { name: "结束专注" }).count(), 1, "the footer button is hidden");
    // The notice is sent after the phase has changed on screen: wait for it to arrive.
    const notifications = await eventually(async () => {
      const { notifications: sent } = await recorded();
      return sent.length >= 2 && sent.at(-1).title === "休息结束" && sent;
    }, "the break's end notice");
    assert.deepEqual(notifications.slice(-2), [
      { title: "番茄时间到！", body: "休息一下吧" },
      { title: "休息结束", body: "准备好开始下一轮了吗？" },
    ]);

    // The next round starts a fresh work phase; ending it goes back to Today.
    await page.getByRole("button", { name: "开始下一轮" }).click();
    await page.getByText("专注中", { exact: true }).waitFor();
    assert.match(await timer.innerText(), /^2[45]:\d\d$/);
    await page.screenshot({ path: join(shots, "focus.png") });
    await page.getByRole("button", { name: "结束专注" }).click();
    await page.waitForURL("**/today");
    const focusEvents = await eventually(async () => {
      const events = (await recorded()).analytics.filter((e) => e.name.startsWith("focus_mode"));
      return events.length >= 2 && events;
    }, "the focus mode's events");
    assert.deepEqual(focusEvents, [
      { name: "focus_mode_started", props: { duration_minutes: 25 } },
      { name: "focus_mode_completed", props: { duration_minutes: 25 } },
    ]);
    await page.getByRole("button", { name: "开始番茄专注 25/5" }).waitFor();
    assert.deepEqual(problems, []);
  });
});
