// The Inbox, Waiting, Blocked, Done and People pages over records made through the bridge,
// driven in headless chromium against the real backend behind kelmora-test-bridge.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, beforeEach, describe, test } from "node:test";
import { bridgeCaller, eventually, root, startBridge, startBrowser, watchedPage } from "./harness.mjs";
import { detailPanel, toastOf } from "./page_parts.mjs";

const shots = join(root, "build/e2e");
const utcDate = (d = new Date()) => d.toISOString().slice(0, 10);

describe("the list pages", () => {
  let bridge;
  let browser;
  let page;
  const problems = [];
  let call;

  const create = (title, extra = {}) => call("create_action", { input: { title, ...extra } });
  const status = (id, input) => call("change_action_status", { id, input });
  const getAction = (id) => call("get_action", { id });

  const panel = () => detailPanel(page);
  const toast = (text) => toastOf(page, text);
  const section = (name) => page.getByRole("region", { name, exact: true });
  // The titles of the rows under a locator, in order.
  const titles = (scope) => scope.getByRole("listitem").evaluateAll((els) => els.map((e) => e.getAttribute("aria-label")));
  async function visit(path, heading) {
    await page.goto(`${bridge.url}${path}`);
    await page.getByRole("heading", { name: heading, level: 1 }).waitFor();
  }
  // The headings of the sections, as shown.
  const headings = () => page.locator("main h2, main section > button").allInnerTexts();

  before(async () => {
    mkdirSync(shots, { recursive: true });
    bridge = await startBridge();
    call = bridgeCaller(bridge);
    browser = await startBrowser();
    await browser.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: bridge.url });
    page = await watchedPage(browser, problems);
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
  });

  beforeEach(() => {
    problems.length = 0;
  });

  test("empty pages say so", async () => {
    for (const [path, heading, text] of [
      ["/inbox", "收件箱", "收件箱清空！"],
      ["/waiting", "等待中", "没有等待中的任务"],
      ["/blocked", "阻塞", "没有被阻塞的任务"],
      ["/done", "已完成", "还没有已完成的任务"],
      ["/people", "人员", "没有等待中的任务"],
      ["/reminder-logs", "提醒记录", "暂无提醒记录"],
    ]) {
      await visit(path, heading);
      await page.getByText(text).waitFor();
    }
    await page.goto(`${bridge.url}/people`);
    await page.getByText("按人员查看等待中的任务").waitFor();
    assert.deepEqual(problems, []);
  });

  test("the inbox lists what has no project and no decided status", async () => {
    const project = await call("create_project", { input: { name: "有项目" } });
    await create("收件一");
    await create("收件二");
    await create("带项目的", { project_id: project.id });
    const ready = await create("已可行动");
    await status(ready.id, { status: "ready" });
    await visit("/inbox", "收件箱");
    await page.getByText("2 项待处理").waitFor();
    const shown = await titles(page.getByRole("list", { name: "收件箱" }));
    assert.deepEqual([...shown].sort(), ["收件一", "收件二"]);
    await page.getByText("选择一项来查看详情").waitFor();
    await page.screenshot({ path: join(shots, "inbox_page.png") });
  });

  test("a person added in the panel and set as waited for shows on the Waiting and People pages", async () => {
    await visit("/inbox", "收件箱");
    await page.getByRole("listitem", { name: "收件一", exact: true }).getByText("收件一", { exact: true }).click();
    await panel().getByRole("button", { name: "更多操作" }).click();
    await page.getByRole("menuitem", { name: "标记等待某人" }).click();
    await panel().getByRole("button", { name: "添加联系人" }).click();
    await panel().getByRole("textbox", { name: "联系人姓名" }).fill("孙七");
    await panel().getByRole("textbox", { name: "联系人姓名" }).press("Enter");
    await panel().getByRole("radio", { name: "孙七" }).waitFor();
    await panel().getByRole("button", { name: "标记为等待" }).click();
    await toast("已标记为等待中").first().waitFor();
    await visit("/waiting", "等待中");
    await page.getByRole("group", { name: "孙七" }).getByRole("listitem", { name: "收件一" }).waitFor();
    await visit("/people", "人员");
    await section("孙七").getByRole("listitem", { name: "收件一" }).waitFor();
    await page.getByText("1 人有待跟进任务").waitFor();
  });

  test("waiting actions by due date and person, in order, with their counts", async () => {
    const wang = await call("create_person", { input: { name: "王五" } });
    const zhao = await call("create_person", { input: { name: "赵六" } });
    const mk = async (title, person, due) => {
      const a = await create(title);
      if (due) await call("update_action", { id: a.id, input: { due_date: due } });
      await status(a.id, { status: "waiting", waiting_for_person_id: person });
      return a;
    };
    await mk("等合同", wang.id, "2000-01-01");
    await mk("等报价", null, utcDate());
    await mk("等回电", zhao.id, null);
    await mk("等样品", wang.id, "2099-01-01");
    await visit("/waiting", "等待中");
    await page.getByText("5 项等待跟进").waitFor();
    assert.deepEqual(await headings(), ["过期 (1)", "今日到期 (1)", "未来 (3)"]);
    const later = section("未来");
    const groups = await later.getByRole("group").evaluateAll((els) => els.map((e) => e.getAttribute("aria-label")));
    assert.deepEqual(groups, ["孙七", "王五", "赵六"]);
    assert.deepEqual(await titles(section("过期").getByRole("group", { name: "王五" })), ["等合同"]);
    assert.deepEqual(await titles(section("今日到期").getByRole("group", { name: "无指定人员" })), ["等报价"]);
    await page.screenshot({ path: join(shots, "waiting_page.png") });
  });

  test("the People page: overdue groups first, follow-up copy and postponing", async () => {
    await visit("/people", "人员");
    await page.getByText("3 人有待跟进任务").waitFor();
    // 王五 has an overdue action; then by size (all one each): persons by name, the one without last.
    const order = ["王五", "孙七", "赵六", "无指定人员"];
    const cards = () => page.locator("main section:not(aside section)").evaluateAll((els) => els.map((e) => e.getAttribute("aria-label")));
    await eventually(async () => JSON.stringify(await cards()) === JSON.stringify(order), `the order ${order}`).catch(
      async (e) => assert.fail(`${e.message}; shown: ${JSON.stringify(await cards())}`),
    );
    const wang = section("王五");
    // Within a card the store's order holds: the two were made within about a second, so which
    // comes first by their creation time is not fixed.
    assert.deepEqual((await titles(wang)).sort(), ["等合同", "等样品"].sort());
    const overdue = wang.getByRole("listitem", { name: "等合同" });
    await overdue.getByText("过期").waitFor();

    await overdue.getByRole("button", { name: "复制跟进话术" }).click();
    await toast("已复制到剪贴板").first().waitFor();
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "Hi 王五，跟进一下「等合同」，请问进展如何？");

    await overdue.getByRole("button", { name: "+1天" }).click();
    await toast("已延后到 ").first().waitFor();
    const tomorrow = utcDate(new Date(Date.now() + 86_400_000));
    const id = (await call("list_actions", { filter: null })).find((a) => a.title === "等合同").id;
    await eventually(async () => (await getAction(id)).due_date === tomorrow, "postponed from now");

    // Collapsing hides the cards; the heading stays.
    await wang.getByRole("button", { expanded: true }).click();
    assert.equal(await wang.getByRole("listitem").count(), 0);
    await page.screenshot({ path: join(shots, "people_page.png") });
  });

  test("blocked actions by type, project and expected date", async () => {
    const alpha = await call("create_project", { input: { name: "Alpha" } });
    const beta = await call("create_project", { input: { name: "Beta" } });
    const mk = async (title, project, blocker) => {
      const a = await create(title, project ? { project_id: project } : {});
      if (blocker) await call("create_blocker", { input: { action_id: a.id, ...blocker } });
      await status(a.id, { status: "blocked" });
    };
    await mk("卡在审批", beta.id, { blocker_type: "decision", description: "等老板", expected_resolve_date: utcDate() });
    await mk("卡在供应商", alpha.id, { blocker_type: "external", description: "缺货", expected_resolve_date: "2000-01-01" });
    await mk("卡住了", null, null);
    await visit("/blocked", "阻塞");
    await page.getByText("3 项被阻塞").waitFor();
    await section("等待决策").waitFor();
    assert.deepEqual(await headings(), ["外部因素 (1)", "等待决策 (1)", "未分类 (1)"]);
    await page.screenshot({ path: join(shots, "blocked_page.png") });
    await page.getByRole("tab", { name: "按项目" }).click();
    assert.deepEqual(await headings(), ["Alpha (1)", "Beta (1)", "无项目 (1)"]);
    await page.getByRole("tab", { name: "按时间" }).click();
    await section("过期").waitFor();
    assert.deepEqual(await headings(), ["过期 (1)", "今日到期 (1)", "未来 (1)"]);
    assert.deepEqual(await titles(section("未来")), ["卡住了"]);
  });

  test("done actions by period, foldable, newest first", async () => {
    for (const t of ["完成甲", "完成乙"]) {
      const a = await create(t);
      await status(a.id, { status: "done" });
      await new Promise((r) => setTimeout(r, 1100)); // completion stamps have whole seconds
    }
    await visit("/done", "已完成");
    await page.getByText("共 2 项已完成").waitFor();
    const today = section("今天");
    assert.deepEqual(await titles(today.getByRole("list").first()), ["完成乙", "完成甲"]);
    await page.screenshot({ path: join(shots, "done_page.png") });
    await today.getByRole("button", { name: "今天 (2)" }).click();
    assert.equal(await today.getByRole("listitem").count(), 0);
    await today.getByRole("button", { name: "今天 (2)" }).waitFor();
    assert.deepEqual(problems, []);
  });
});
