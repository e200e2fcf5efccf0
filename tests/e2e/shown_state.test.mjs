// What the page shows matches what is stored: Today's count of what it lists, a list that could
// not be read, and a title the backend refused. Failures are made by answering the page's command
// call with the bridge's error form (status 400, the error text as JSON) before it reaches the
// backend; the database is checked through the bridge.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { eventually, pageSession } from "./harness.mjs";
import { detailPanel, toastOf } from "./page_parts.mjs";

describe("shown state", () => {
  let bridge;
  let browser;
  let page;
  const problems = [];
  let call;

  const panel = () => detailPanel(page);
  const toast = (text) => toastOf(page, text);
  // The refused calls of a test show as failed loads in the console; anything else is a fault.
  const realProblems = () => problems.filter((p) => !p.includes("status of 400"));
  // Every call of `command` from the page is refused with `error`, until `unroute`.
  const refuse = (command, error) =>
    page.route(`**/invoke/${command}`, (route) =>
      route.fulfill({ status: 400, contentType: "application/json", body: JSON.stringify(error) }),
    );

  pageSession(problems, (s) => ({ bridge, call, browser, page } = s));

  beforeEach(async () => {
    await page.unrouteAll();
  });

  test("Today's actionable heading counts the rows it lists", async () => {
    const shown = await call("create_project", { input: { name: "在办" } });
    const archived = await call("create_project", { input: { name: "已归档" } });
    await call("update_project", { id: archived.id, input: { status: "archived" } });
    for (const [title, project_id] of [
      ["有项目的", shown.id],
      ["无项目的", null],
      ["归档项目的", archived.id],
    ])
      await call("create_action", { input: { title, project_id, status: "ready" } });
    await page.goto(`${bridge.url}/today`);
    const section = page.getByRole("region", { name: /^可行动/ });
    await section.getByRole("listitem", { name: "有项目的" }).waitFor();
    await section.getByRole("listitem", { name: "无项目的" }).waitFor();
    assert.equal(await section.getByRole("listitem").count(), 2);
    await page.getByRole("heading", { name: "可行动 (2)" }).waitFor();
    assert.deepEqual(realProblems(), []);
  });

  test("a failed first load says the list could not be read and reads it again on request", async () => {
    await refuse("list_actions", "Database error: disk I/O error");
    await page.goto(`${bridge.url}/inbox`);
    const alert = page.getByRole("alert").filter({ hasText: "无法读取任务列表" });
    await alert.waitFor();
    await alert.getByText("Database error: disk I/O error").waitFor();
    assert.equal(await page.getByText("收件箱清空！").count(), 0);
    // The same on Today, where the actionable list would say that nothing is to do.
    await page.getByRole("link", { name: /今天/ }).click();
    await page.getByRole("alert").filter({ hasText: "无法读取任务列表" }).waitFor();
    assert.equal(await page.getByText("没有可行动的任务。先处理你的收件箱吧。").count(), 0);

    await call("create_action", { input: { title: "收件箱里的" } });
    await page.unrouteAll();
    await page.getByRole("alert").getByRole("button", { name: "重试" }).click();
    await page.getByRole("listitem", { name: "有项目的" }).waitFor();
    assert.equal(await page.getByRole("alert").filter({ hasText: "无法读取任务列表" }).count(), 0);
    await page.getByRole("link", { name: /收件箱/ }).click();
    await page.getByRole("listitem", { name: "收件箱里的" }).waitFor();
    assert.deepEqual(realProblems(), []);
  });

  test("a refused title save shows the stored title again and says so", async () => {
    const stored = await call("create_action", { input: { title: "原来的标题" } });
    await page.goto(`${bridge.url}/inbox`);
    await page.getByRole("listitem", { name: "原来的标题" }).getByText("原来的标题", { exact: true }).click();
    await refuse("update_action", "Database error: database is locked");
    await panel().getByRole("button", { name: "标题: 原来的标题" }).click();
    await panel().getByRole("textbox", { name: "标题" }).fill("没存上的标题");
    await panel().getByRole("textbox", { name: "标题" }).press("Enter");
    await toast("保存标题失败: Database error: database is locked").waitFor();
    await panel().getByRole("button", { name: "标题: 原来的标题" }).waitFor();
    assert.equal(await panel().getByText("没存上的标题").count(), 0);
    assert.equal((await call("get_action", { id: stored.id })).title, "原来的标题");

    // Once the backend takes it, the new title is saved and stays.
    await page.unrouteAll();
    await panel().getByRole("button", { name: "标题: 原来的标题" }).click();
    await panel().getByRole("textbox", { name: "标题" }).fill("新的标题");
    await panel().getByRole("textbox", { name: "标题" }).press("Enter");
    await eventually(async () => (await call("get_action", { id: stored.id })).title === "新的标题", "the saved title");
    await panel().getByRole("button", { name: "标题: 新的标题" }).waitFor();
    assert.deepEqual(realProblems(), []);
  });
});
