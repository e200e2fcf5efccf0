// Smaller flows of the panel, the projects and collections pages and the lists, in headless
// chromium against the real backend behind kelmora-test-bridge: what the AI requests carry, the
// keyboard on rows and collection texts, the reminder interval, the waiting-for form's contacts,
// project colours and logos, and dates and times in three time zones. Results are checked in the
// database and in what the fake AI service received.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { startFakeAi } from "./fake_ai.mjs";
import { bridgeCaller, dragAnnounced, eventually, startBridge, startBrowser, watchedPage } from "./harness.mjs";
import { detailPanel, rowOf } from "./page_parts.mjs";

describe("forms and what the page shows", () => {
  let bridge;
  let browser;
  let page;
  let ai;
  let call;
  const problems = [];

  const create = (title, extra = {}) => call("create_action", { input: { title, ...extra } });
  const panel = () => detailPanel(page);
  const row = (title) => rowOf(page, title);

  async function openInInbox(title) {
    await page.goto(`${bridge.url}/inbox`);
    await row(title).getByText(title, { exact: true }).click();
    await panel().getByRole("button", { name: `标题: ${title}` }).waitFor();
  }

  before(async () => {
    bridge = await startBridge();
    call = bridgeCaller(bridge);
    ai = await startFakeAi();
    await call("set_ai_config", { config: { apiUrl: ai.baseUrl, apiKey: "test-key", modelName: "fake" } });
    browser = await startBrowser();
    page = await watchedPage(browser, problems);
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await ai?.close();
    assert.deepEqual(problems, []);
  });

  // The text of the chat messages of the fake service's latest request.
  const lastPrompt = () => JSON.stringify(ai.state.requests.at(-1)?.body?.messages ?? []);

  test("each AI request carries the other section's waiting suggestion", async () => {
    await create("写周报", { notes: "旧备注" });
    await openInInbox("写周报");

    // The title first: its suggestion waits; the notes' request then carries it.
    ai.state.reply = "撰写本周工作报告";
    await panel().getByRole("button", { name: "AI 优化标题" }).click();
    await panel().getByRole("button", { name: "标题: 撰写本周工作报告" }).waitFor();
    ai.state.reply = "整理本周进展";
    await panel().getByRole("button", { name: "AI 优化备注" }).click();
    await panel().getByRole("group", { name: "备注", exact: true }).getByText("整理本周进展").waitFor();
    const notesPrompt = lastPrompt();
    assert.ok(notesPrompt.includes("撰写本周工作报告"), notesPrompt);
    assert.ok(!notesPrompt.includes("写周报"), notesPrompt);

    // Both waiting; a new title request carries the waiting notes, not the stored ones.
    await panel().getByRole("button", { name: "还原" }).first().click();
    await panel().getByRole("button", { name: "标题: 写周报" }).waitFor();
    ai.state.reply = "周报";
    await panel().getByRole("button", { name: "AI 优化标题" }).click();
    await panel().getByRole("button", { name: "标题: 周报" }).waitFor();
    const titlePrompt = lastPrompt();
    assert.ok(titlePrompt.includes("整理本周进展"), titlePrompt);
    assert.ok(!titlePrompt.includes("旧备注"), titlePrompt);
    // Nothing was stored while the suggestions wait.
    const stored = await call("get_action", { id: (await call("list_actions", { filter: null }))[0].id });
    assert.equal(stored.title, "写周报");
    assert.equal(stored.notes, "旧备注");
  });

  test("the reminder interval may be emptied while typing and is read on confirm", async () => {
    const action = await create("浇花");
    await openInInbox("浇花");
    const reminders = panel().getByRole("region", { name: "提醒" });
    await reminders.getByRole("button", { name: "添加提醒" }).click();
    await reminders.getByRole("button", { name: /^重复: / }).click();
    await page.getByRole("menuitem", { name: "自定义..." }).click();
    const days = reminders.getByRole("spinbutton", { name: "间隔天数" });
    assert.equal(await days.inputValue(), "3");
    await days.press("Backspace");
    assert.equal(await days.inputValue(), "");
    await days.press("5");
    assert.equal(await days.inputValue(), "5");
    await reminders.getByRole("button", { name: "确认" }).click();
    const [stored] = await eventually(async () => {
      const list = await call("list_reminders", { actionId: action.id });
      return list.length === 1 && list;
    }, "the reminder");
    assert.deepEqual(JSON.parse(stored.repeat_rule), { type: "interval", days: 5 });

    // An emptied field left as it is counts as one day.
    await reminders.getByRole("button", { name: "添加提醒" }).click();
    await reminders.getByRole("button", { name: /^重复: / }).click();
    await page.getByRole("menuitem", { name: "自定义..." }).click();
    await days.fill("");
    await reminders.getByRole("button", { name: "确认" }).click();
    const second = await eventually(async () => {
      const list = await call("list_reminders", { actionId: action.id });
      return list.length === 2 && list.find((r) => r.id !== stored.id);
    }, "the second reminder");
    assert.deepEqual(JSON.parse(second.repeat_rule), { type: "interval", days: 1 });
  });

  test("the waiting-for form offers the contact a typed name already names", async () => {
    const zhang = await call("create_person", { input: { name: "张三" } });
    const action = await create("等回复");
    await openInInbox("等回复");
    await panel().getByRole("button", { name: "更多操作" }).click();
    await page.getByRole("menuitem", { name: "标记等待某人" }).click();
    await panel().getByRole("button", { name: "添加联系人" }).click();
    await panel().getByLabel("联系人姓名").fill(" 张三 ");
    await panel().getByText("已有联系人「张三」，将选择此人").waitFor();
    await panel().getByLabel("联系人姓名").press("Enter");
    assert.equal(await panel().getByRole("radio", { name: "张三" }).isChecked(), true);
    await panel().getByRole("button", { name: "标记为等待" }).click();
    await eventually(async () => (await call("get_action", { id: action.id })).status === "waiting", "waiting");
    assert.equal((await call("get_action", { id: action.id })).waiting_for_person_id, zhang.id);
    const named = (await call("list_persons", { includeArchived: true })).filter((p) => p.name.trim() === "张三");
    assert.equal(named.length, 1);
  });

  test("a row opens with Enter and moves by keyboard only by its grip", async () => {
    const first = await create("键盘一");
    const second = await create("键盘二");
    await call("reorder_actions", {
      items: [
        { id: first.id, sort_order: 1000 },
        { id: second.id, sort_order: 2000 },
      ],
    });
    await page.goto(`${bridge.url}/inbox`);
    const grip = (t) => row(t).getByRole("button", { name: `拖动排序: ${t}` });
    // The row itself takes the focus just before its grip; Enter opens it and starts no drag.
    await grip("键盘一").focus();
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("Enter");
    await panel().getByRole("button", { name: "标题: 键盘一" }).waitFor();
    await panel().getByRole("button", { name: "关闭" }).click();

    // Space on the grip lifts the row, the arrow moves it below the next one, Space drops it;
    // each step waits for the drag's announcement of the one before.
    await grip("键盘一").focus();
    await page.keyboard.press("Space");
    // The lift is announced, and at once where the row stands (over itself).
    await dragAnnounced(page, "「键盘一」");
    // The drag listens for the arrows from its next task on, which a loaded machine may run
    // after the announcement is drawn: an arrow pressed before then is not seen, and is pressed
    // again once the announcement has stayed as it was.
    for (let attempt = 1; ; attempt++) {
      await page.keyboard.press("ArrowDown");
      try {
        await dragAnnounced(page, "「键盘一」移到了「键盘二」的位置", 5_000);
        break;
      } catch (e) {
        if (attempt === 3) throw e;
      }
    }
    await page.keyboard.press("Space");
    await eventually(async () => {
      const a = await call("get_action", { id: first.id });
      const b = await call("get_action", { id: second.id });
      return a.sort_order > b.sort_order;
    }, "the row moved below the next one");
  });

  test("the collection's name and description are edited from the keyboard", async () => {
    await call("create_collection", { input: { name: "生活", color: "green", description: "家里的事" } });
    await page.goto(`${bridge.url}/collections`);
    // Enter on the list's entry selects it (its drag handle is the item around it).
    await page.getByRole("button", { name: "生活" }).first().focus();
    await page.keyboard.press("Enter");
    const heading = page.getByRole("heading", { name: "生活" }).getByRole("button");
    await heading.focus();
    await page.keyboard.press("Enter");
    await page.getByLabel("项目集名称").fill("家庭");
    await page.getByLabel("项目集名称").press("Enter");
    await page.getByRole("heading", { name: "家庭" }).waitFor();
    await page.getByRole("button", { name: "家里的事" }).focus();
    await page.keyboard.press("Enter");
    await page.getByLabel("项目集描述").fill("家务与采购");
    await page.getByRole("button", { name: "保存", exact: true }).click();
    await eventually(async () => {
      const c = (await call("list_collections")).find((x) => x.name === "家庭");
      return c?.description === "家务与采购";
    }, "the edited collection");
  });

  test("the completed switch counts the archived projects it shows", async () => {
    await call("create_project", { input: { name: "旧项目" } }).then((p) =>
      call("archive_project", { id: p.id, archived: true }),
    );
    await call("create_project", { input: { name: "收尾项目", status: "completed" } });
    await page.goto(`${bridge.url}/projects`);
    await page.getByRole("button", { name: "显示已完成/已归档 (2)" }).click();
    await page.getByRole("button", { name: "隐藏已完成/已归档 (2)" }).waitFor();
    await page.getByText("已归档 (1)").waitFor();
    await page.getByRole("button", { name: "隐藏已完成/已归档 (2)" }).click();
    await page.getByRole("button", { name: "显示已完成/已归档 (2)" }).waitFor();
  });

  test("project colours in the dropdowns are drawn through the palette", async () => {
    for (const [name, color] of [
      ["琥珀项目", "amber"],
      ["石墨项目", "stone"],
      ["玫瑰项目", "rose"],
      ["蓝色项目", "blue"],
    ])
      await call("create_project", { input: { name, color } });
    await create("上色");
    await openInInbox("上色");
    await panel().getByRole("button", { name: "项目: 无项目" }).click();
    // The colour each palette class gives, drawn by the page's own style sheet.
    const classColour = (cls) =>
      page.evaluate((c) => {
        const el = document.createElement("span");
        el.className = c;
        document.body.append(el);
        const colour = getComputedStyle(el).backgroundColor;
        el.remove();
        return colour;
      }, cls);
    for (const [name, cls] of [
      ["琥珀项目", "bg-amber-500"],
      ["石墨项目", "bg-stone-400"],
      ["玫瑰项目", "bg-rose-500"],
      ["蓝色项目", "bg-blue-500"],
    ]) {
      const dot = page.getByRole("menuitem", { name }).locator("span[aria-hidden]").first();
      const shown = await dot.evaluate((el) => getComputedStyle(el).backgroundColor);
      assert.equal(shown, await classColour(cls), name);
      assert.notEqual(shown, "rgba(0, 0, 0, 0)", name);
    }
    await page.keyboard.press("Escape");
  });

  test("a project whose logo file is gone shows the dot", async () => {
    const gone = await call("create_project", { input: { name: "无图项目", color: "rose", icon: "image:gone.png" } });
    // The project whose logo file is gone: its card shows the dot, the asset protocol is never
    // asked for the file and nothing is logged.
    const before = problems.length;
    const assets = [];
    page.on("request", (r) => r.url().includes("/asset/") && assets.push(r.url()));
    const checked = page.waitForResponse((r) => r.url().endsWith("/invoke/project_logo_exists"));
    await page.goto(`${bridge.url}/projects`);
    const card = page.getByRole("listitem", { name: "无图项目" });
    await card.locator(".rounded-full").first().waitFor();
    assert.equal(await (await checked).json(), false);
    // Drawn again, large, in the project's detail.
    await card.getByText("无图项目").click();
    await page.getByRole("heading", { name: "无图项目" }).waitFor();
    assert.equal(await page.getByRole("img", { name: "project logo" }).count(), 0);
    assert.deepEqual(assets, []);
    assert.deepEqual(problems.slice(before), []);
    assert.equal(gone.icon, "image:gone.png");
  });
});

// The same stored values seen from three time zones: a calendar date keeps its day, a stored UTC
// completion time is shown in local time.
describe("dates and times in three time zones", () => {
  let bridge;
  let call;
  let done;
  const problems = [];

  before(async () => {
    bridge = await startBridge();
    call = bridgeCaller(bridge);
    const lee = await call("create_person", { input: { name: "李四" } });
    const waiting = await call("create_action", { input: { title: "等样品", due_date: "2099-12-20" } });
    await call("change_action_status", { id: waiting.id, input: { status: "waiting", waiting_for_person_id: lee.id } });
    const finished = await call("create_action", { input: { title: "已交付" } });
    await call("change_action_status", { id: finished.id, input: { status: "done" } });
    done = await call("get_action", { id: finished.id });
  });

  after(async () => {
    await bridge?.stop();
    assert.deepEqual(problems, []);
  });

  // "12月20日 09:00 完成" of a stored UTC stamp in `timeZone`.
  function completionIn(stamp, timeZone) {
    const moment = new Date(`${stamp.replace(" ", "T")}Z`);
    const parts = Object.fromEntries(
      new Intl.DateTimeFormat("en-GB", {
        timeZone,
        month: "numeric",
        day: "numeric",
        hour: "2-digit",
        minute: "2-digit",
        hourCycle: "h23",
      })
        .formatToParts(moment)
        .map((p) => [p.type, p.value]),
    );
    return `${Number(parts.month)}月${Number(parts.day)}日 ${parts.hour}:${parts.minute} 完成`;
  }

  for (const timezoneId of ["Asia/Shanghai", "America/Los_Angeles", "UTC"]) {
    test(`in ${timezoneId}`, async () => {
      const browser = await startBrowser({ timezoneId });
      try {
        const page = await watchedPage(browser, problems);
        assert.equal(await page.evaluate(() => Intl.DateTimeFormat().resolvedOptions().timeZone), timezoneId);
        await page.goto(`${bridge.url}/people`);
        await page.getByRole("listitem", { name: "等样品" }).getByText("12月20日 到期").waitFor();

        await page.goto(`${bridge.url}/done`);
        const want = completionIn(done.completed_at, timezoneId);
        await page.getByRole("listitem", { name: "已交付" }).getByText(want).waitFor();
      } finally {
        await browser.close();
      }
    });
  }
});
