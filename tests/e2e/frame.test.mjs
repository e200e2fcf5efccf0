// The frame of the page (routes, sidebar with its badges, the pomodoro button, the drop guard)
// in headless chromium against the real backend behind kelmora-test-bridge.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { root, startBridge, startBrowser, watchedPage } from "./harness.mjs";
import { ROUTES } from "./routes.mjs";

describe("the frame of the page", () => {
  let bridge;
  let browser;
  let page;
  const problems = [];

  async function call(command, args = {}) {
    const res = await fetch(`${bridge.url}/invoke/${encodeURIComponent(command)}`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(args),
    });
    const body = await res.json();
    if (!res.ok) throw new Error(`${command}: ${body}`);
    return body;
  }

  async function recorded() {
    return (await fetch(`${bridge.url}/__bridge/recorded`)).json();
  }

  const sidebar = () => page.getByRole("navigation", { name: "主导航" });
  const link = (label) => sidebar().getByRole("link", { name: new RegExp(`^${label}(\\s|$)`) });
  const badgeOf = async (label) => {
    const text = (await link(label).innerText()).trim();
    const m = /(\d+)$/.exec(text);
    return m ? Number(m[1]) : null;
  };

  before(async () => {
    bridge = await startBridge();
    browser = await startBrowser();
    page = await watchedPage(browser, problems);
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
  });

  test('"/" shows the Today page at /today, replacing "/" in the history', async () => {
    await page.goto(bridge.url + "/");
    await page.getByRole("heading", { name: "今天", level: 1 }).waitFor();
    assert.equal(new URL(page.url()).pathname, "/today");
    assert.equal(await page.title(), "Kelmora");
    await page.goBack();
    assert.notEqual(new URL(page.url()).href, bridge.url + "/");
    await page.goto(bridge.url + "/today");
    await page.getByRole("heading", { name: "今天", level: 1 }).waitFor();
    assert.deepEqual(problems, []);
    // The start is counted once per page load, without waiting for anything.
    const launched = (await recorded()).analytics.filter((e) => e.name === "app_launched");
    assert.equal(launched.length, 2);
  });

  test("every sidebar entry leads to its route, which renders its title and is highlighted", async () => {
    await page.goto(bridge.url + "/today");
    for (const [path, label, title] of ROUTES) {
      await link(label).click();
      await page.getByRole("heading", { name: title, level: 1 }).waitFor();
      assert.equal(new URL(page.url()).pathname, path);
      assert.equal(await link(label).getAttribute("aria-current"), "page", `${label} is highlighted`);
    }
    // The Focus page has no sidebar entry; it is reached by the pomodoro button, and without a
    // running session its address leads to Today.
    await page.goto(bridge.url + "/focus");
    await page.getByRole("heading", { name: "今天", level: 1 }).waitFor();
    assert.equal(new URL(page.url()).pathname, "/today");
    assert.deepEqual(problems, []);
  });

  test("every control has an accessible name", async () => {
    await page.goto(bridge.url + "/today");
    await sidebar().waitFor();
    const unnamed = await page.evaluate(() =>
      [...document.querySelectorAll("button, a, [role=button], input, select, textarea")]
        .filter((el) => !(el.getAttribute("aria-label") || el.textContent.trim() || el.getAttribute("title")))
        .map((el) => el.outerHTML),
    );
    assert.deepEqual(unnamed, []);
    await page.getByRole("button", { name: /快速记录/ }).waitFor();
  });

  test("a reload on a deep route shows that route again, with the frame", async () => {
    await page.goto(bridge.url + "/reminder-logs");
    await page.getByRole("heading", { name: "提醒记录", level: 1 }).waitFor();
    await page.reload();
    await page.getByRole("heading", { name: "提醒记录", level: 1 }).waitFor();
    assert.equal(new URL(page.url()).pathname, "/reminder-logs");
    await link("今天").waitFor();
    assert.deepEqual(problems, []);
  });

  test("the badges count the top-level inbox, waiting and blocked actions and the people waited for", async () => {
    await page.goto(bridge.url + "/today");
    await sidebar().waitFor();
    // None yet: the badges are absent, not "0".
    for (const label of ["收件箱", "等待", "阻塞", "人员"]) assert.equal(await badgeOf(label), null, label);

    const project = await call("create_project", { input: { name: "E2E project" } });
    const alice = await call("create_person", { input: { name: "Alice" } });
    const bob = await call("create_person", { input: { name: "Bob" } });
    const create = (title, extra = {}) => call("create_action", { input: { title, ...extra } });
    const wait = (a, person) =>
      call("change_action_status", { id: a.id, input: { status: "waiting", waiting_for_person_id: person?.id ?? null } });

    await create("inbox one", { status: "inbox" });
    await create("inbox two", { status: "inbox" });
    await create("inbox with a project", { status: "inbox", project_id: project.id }); // not in the inbox
    await wait(await create("waits for Alice"), alice);
    await wait(await create("waits for Alice too"), alice);
    await wait(await create("waits for nobody"));
    const blocked = await create("blocked");
    await call("change_action_status", { id: blocked.id, input: { status: "blocked" } });
    // Subtasks never count.
    const parent = await create("parent", { status: "ready" });
    const sub = await create("waiting subtask", { parent_id: parent.id });
    await wait(sub, bob);
    const blockedSub = await create("blocked subtask", { parent_id: parent.id });
    await call("change_action_status", { id: blockedSub.id, input: { status: "blocked" } });

    await page.reload();
    await link("收件箱").filter({ hasText: "2" }).waitFor();
    assert.deepEqual(
      {
        inbox: await badgeOf("收件箱"),
        waiting: await badgeOf("等待"),
        blocked: await badgeOf("阻塞"),
        people: await badgeOf("人员"),
        today: await badgeOf("今天"),
      },
      { inbox: 2, waiting: 3, blocked: 1, people: 1, today: null },
    );
    mkdirSync(join(root, "build/e2e"), { recursive: true });
    await page.screenshot({ path: join(root, "build/e2e/frame.png") });
    assert.deepEqual(problems, []);
  });

  // Goes on from the actions of the test before.
  test("the badges follow a row's circle on the page, and stay when the backend refuses it", async () => {
    const sql = (text) => execFileSync("sqlite3", [join(bridge.dataDir, "kelmora.db"), text], { encoding: "utf8" });
    const statusOf = async (title) =>
      (await call("list_actions", { filter: null })).find((a) => a.title === title)?.status;
    const circle = (title) =>
      page.getByRole("listitem", { name: title, exact: true }).getByRole("checkbox", { name: `标记为完成：${title}` });
    await page.goto(bridge.url + "/inbox");
    await link("收件箱").filter({ hasText: "2" }).waitFor();

    await circle("inbox one").click();
    await link("收件箱").filter({ hasText: "1" }).waitFor();
    await page.getByRole("listitem", { name: "inbox one", exact: true }).waitFor({ state: "detached" });
    assert.equal(await statusOf("inbox one"), "done");

    sql("CREATE TRIGGER refuse_done BEFORE UPDATE OF status ON actions BEGIN SELECT RAISE(ABORT, 'done refused'); END");
    try {
      await page.goto(bridge.url + "/inbox");
      await circle("inbox two").click();
      await page.locator("[data-sonner-toast]").filter({ hasText: "done refused" }).waitFor();
      // Back as it is stored, and counted as before.
      await circle("inbox two").waitFor();
      assert.equal(await statusOf("inbox two"), "inbox");
      assert.deepEqual(
        { inbox: await badgeOf("收件箱"), waiting: await badgeOf("等待") },
        { inbox: 1, waiting: 3 },
      );
    } finally {
      sql("DROP TRIGGER refuse_done");
    }
    assert.deepEqual(
      problems.splice(0).filter((p) => !p.includes("status of 400")),
      [],
    );
  });

  test("a running pomodoro shows its remaining time in the sidebar and leads to /focus", async () => {
    await page.goto(bridge.url + "/inbox");
    await sidebar().waitFor();
    assert.equal(await page.getByRole("button", { name: /专注中|休息中/ }).count(), 0);
    const record = (state, endTime) =>
      JSON.stringify({
        state: {
          sidebarCollapsed: false,
          pomodoroState: state,
          pomodoroPreset: "25/5",
          pomodoroEndTime: endTime,
          sessionActionIds: [],
          projectsViewMode: "grouped",
          projectsShowCompleted: false,
        },
        version: 0,
      });
    // A working phase whose end has already passed shows 00:00 and stays.
    await page.evaluate((r) => localStorage.setItem("kelmora-ui", r), record("working", Date.now() - 60_000));
    await page.reload();
    const button = page.getByRole("button", { name: /专注中/ });
    await button.waitFor();
    assert.equal((await button.innerText()).trim(), "00:00");
    await button.click();
    await page.getByRole("heading", { name: "专注模式", level: 1 }).waitFor();
    assert.equal(new URL(page.url()).pathname, "/focus");

    // A break with ten minutes left counts down.
    await page.evaluate((r) => localStorage.setItem("kelmora-ui", r), record("breaking", Date.now() + 600_000));
    await page.reload();
    const pause = page.getByRole("button", { name: /休息中/ });
    await pause.waitFor();
    assert.match((await pause.innerText()).trim(), /^(10:00|09:5\d)$/);
    await page.evaluate(() => localStorage.removeItem("kelmora-ui"));
    assert.deepEqual(problems, []);
  });

  test("a file dropped on the page does not navigate it", async () => {
    await page.goto(bridge.url + "/inbox");
    await sidebar().waitFor();
    const outcome = await page.evaluate(() => {
      const data = new DataTransfer();
      data.items.add(new File(["hello"], "notes.txt", { type: "text/plain" }));
      const over = new DragEvent("dragover", { dataTransfer: data, bubbles: true, cancelable: true });
      const drop = new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true });
      const target = document.querySelector("main");
      target.dispatchEvent(over);
      target.dispatchEvent(drop);
      return { over: over.defaultPrevented, drop: drop.defaultPrevented, effect: data.dropEffect };
    });
    assert.deepEqual(outcome, { over: true, drop: true, effect: "none" });
    assert.equal(new URL(page.url()).pathname, "/inbox");
  });
});
