// One day in the real window, as a new user lives it: a thought captured by the shortcut, made
// actionable in the inbox, picked as today's most important thing, worked on in a focus session,
// done, and looked back on in the daily report written by a chat-completions service on
// 127.0.0.1. Each step leaves its screenshot in build/e2e/window/walk-*.png.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { startFakeAi } from "../fake_ai.mjs";
import { Key, ProgramWindow, sessionEndTest } from "./harness.mjs";

const TITLE = "写季度总结";
const pad = (n) => String(n).padStart(2, "0");
const localDate = (d = new Date()) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;

describe("a day's walk through the real window", () => {
  let w;
  let ai;
  const action = async () => (await w.invoke("list_actions", { filter: null })).find((a) => a.title === TITLE);
  const statusIs = (status) => w.eventually(async () => (await action())?.status === status, `the action ${status}`);

  before(async () => {
    ai = await startFakeAi();
    w = await ProgramWindow.start();
    await w.find("heading", "今天");
  });

  after(async () => {
    await w?.stop();
    await ai?.close();
  });

  test("capture: the shortcut's dialog puts the thought into the inbox", async () => {
    await w.press(Key.CONTROL, "n");
    const d = await w.find("dialog", "快速记录");
    await w.click("button", "单条", { within: d });
    const input = await w.find("textbox", "你在想什么？按 Enter 记录...", { within: d });
    await w.fill(input, TITLE);
    await w.shot("walk-1-capture");
    await input.sendKeys(Key.ENTER);
    await w.toast("已添加到收件箱");
    await statusIs("inbox");
  });

  test("inbox: the row's menu makes it actionable", async () => {
    await w.click("link", /^收件箱/, { within: await w.find("navigation", "主导航") });
    await w.find("heading", "收件箱");
    const row = await w.find("listitem", TITLE);
    await w.shot("walk-2-inbox");
    await w.click("button", `更多操作：${TITLE}（打开操作菜单）`, { within: row });
    await w.click("menuitem", "标记可行动");
    await w.toast("已标记为可行动");
    await statusIs("ready");
    await w.gone("listitem", TITLE);
  });

  test("today: it becomes the first of the three most important things", async () => {
    await w.clearToasts();
    await w.click("link", /^今天/, { within: await w.find("navigation", "主导航") });
    await w.click("button", /点击选择第 1 件重要的事$/);
    const picker = await w.find("dialog", "选择第 1 件重要的事");
    await w.click("button", TITLE, { within: picker });
    await w.click("button", "确认", { within: picker });
    await w.toast("已添加到今日重要的事");
    await w.find("listitem", TITLE, { within: await w.find("list", "最重要的事") });
    const a = await w.eventually(async () => {
      const a = await action();
      return a.focus_slot === "mit1" && a;
    }, "the first slot");
    assert.equal(a.focus_date, new Date().toISOString().slice(0, 10));
    await w.shot("walk-3-today");
  });

  test("focus: a 25-minute session runs with the action in it and ends back on Today", async () => {
    await w.clearToasts();
    await w.click("button", "选择番茄时长");
    await w.click("button", /25 \/ 5/, { within: await w.find("dialog", "选择番茄时长") });
    await w.eventually(async () => (await w.path()) === "/focus", "the focus page");
    await w.find("heading", /进行中的 Action \(1\)/);
    await w.find("listitem", TITLE);
    const timer = await w.find("timer", null);
    assert.match(await w.text(timer), /^2[45]:\d\d$/);
    // The clock runs: the reading moves on within a few seconds.
    const first = await w.text(timer);
    await w.eventually(async () => (await w.text(timer)) !== first, "the running timer");
    await w.shot("walk-4-focus");
    await w.click("button", /结束专注/);
    await w.eventually(async () => (await w.path()) === "/today", "back on Today");
  });

  test("done: the row's circle completes it and the Done page lists it", async () => {
    const actionable = await w.find("region", /^可行动/);
    await w.click("checkbox", `标记为完成：${TITLE}`, { within: await w.find("listitem", TITLE, { within: actionable }) });
    await statusIs("done");
    await w.clearToasts();
    await w.click("link", /^已完成/, { within: await w.find("navigation", "主导航") });
    await w.find("heading", "已完成");
    await w.find("listitem", TITLE);
    await w.shot("walk-5-done");
  });

  test("report: the daily report streams in from the service and is kept", async () => {
    ai.state.reply = `# 今日复盘\n\n- 完成了**${TITLE}**\n- 专注了一个番茄`;
    ai.state.chunk = 6;
    await w.invoke("set_ai_config", { config: { apiUrl: ai.baseUrl, apiKey: "walk-key", modelName: "fake" } });
    await w.click("link", /^AI 助手/, { within: await w.find("navigation", "主导航") });
    await w.find("heading", "AI 助手");
    await w.click("button", /生成日报/);
    await w.find("heading", "今日复盘", { within: await w.find("article", "报告内容") });
    const saved = await w.eventually(
      () => w.invoke("get_ai_report", { input: { reportType: "daily", startDate: localDate(), endDate: localDate() } }),
      "the saved report",
    );
    assert.equal(saved.content, ai.state.reply);
    // The day's work went to the service with the request.
    assert.match(JSON.stringify(ai.state.requests.at(-1).body), new RegExp(TITLE));
    await w.shot("walk-6-report");
    assert.deepEqual(await w.problems(), []);
  });

  sessionEndTest(() => w);
});
