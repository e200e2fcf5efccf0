// What the user types stays with its own action, an open page follows the day and what the
// backend changes by itself, and 退回收件箱 is one write: headless chromium against the real
// backend behind kelmora-test-bridge, checked in the database.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { describe, test } from "node:test";
import { eventually, pageSession, startBrowser, watchedPage } from "./harness.mjs";
import { PNG_1X1, detailPanel, rowOf, toastOf } from "./page_parts.mjs";

const PNG = PNG_1X1;

describe("the page keeps each input with its action and follows the backend and the day", () => {
  let bridge;
  let page;
  let call;
  const problems = [];
  pageSession(problems, (s) => ({ bridge, call, page } = s));

  const sql = (text) =>
    execFileSync("sqlite3", [join(bridge.dataDir, "kelmora.db"), text], {
      encoding: "utf8",
    });
  const create = (title, extra = {}) => call("create_action", { input: { title, ...extra } });
  const panelOf = detailPanel;
  const panel = () => panelOf(page);
  const card = (title) => panel().getByRole("region", { name: title });
  const row = (title) => rowOf(page, title);
  const toast = (text) => toastOf(page, text);
  const shownTitle = (title) =>
    panel()
      .getByRole("button", { name: `标题: ${title}` })
      .waitFor();
  async function openRow(title) {
    await row(title).getByText(title, { exact: true }).click();
    await shownTitle(title);
  }
  // The commands the page sends, by name, from now on.
  function sentCommands(p = page) {
    const names = [];
    p.on("request", (r) => {
      const m = /\/invoke\/([^?]+)$/.exec(new URL(r.url()).pathname);
      if (m) names.push(decodeURIComponent(m[1]));
    });
    return names;
  }
  // Sends the backend event until `shown` holds: the page subscribes just after it loads.
  async function emitUntil(event, payload, shown, what) {
    await eventually(async () => {
      if (await shown()) return true;
      await call("plugin:event|emit", { event, payload });
      return false;
    }, what);
  }

  test("text, images and forms typed for one action are never shown or saved for another", async () => {
    const a = await create("草稿甲");
    const b = await create("草稿乙");
    await page.goto(`${bridge.url}/inbox`);
    await openRow("草稿甲");

    const composer = card("进度记录").getByRole("group", { name: "添加进度" });
    await composer.getByRole("textbox", { name: "进度内容" }).fill("甲的进度");
    await composer.getByRole("textbox", { name: "进度内容" }).focus();
    await page.evaluate(
      (bytes) => {
        const dt = new DataTransfer();
        dt.items.add(new File([new Uint8Array(bytes)], "甲.png", { type: "image/png" }));
        document.activeElement.dispatchEvent(
          new ClipboardEvent("paste", {
            clipboardData: dt,
            bubbles: true,
            cancelable: true,
          }),
        );
      },
      [...PNG],
    );
    await composer.getByRole("img", { name: "preview" }).waitFor();
    await card("子任务").getByRole("textbox", { name: "添加子任务" }).fill("甲的子任务");
    await card("参考资料").getByRole("button", { name: "添加链接" }).click();
    await card("参考资料").getByRole("textbox", { name: "链接地址" }).fill("https://example.org/a");
    await card("提醒").getByRole("button", { name: "添加提醒" }).click();
    await card("提醒").getByRole("textbox", { name: "自定义提醒内容" }).fill("甲的提醒");

    await openRow("草稿乙");
    const composerB = card("进度记录").getByRole("group", { name: "添加进度" });
    assert.equal(await composerB.getByRole("textbox", { name: "进度内容" }).inputValue(), "");
    assert.equal(await composerB.getByRole("img", { name: "preview" }).count(), 0);
    assert.equal(await composerB.getByRole("button", { name: "添加更新" }).isDisabled(), true);
    const subtaskB = card("子任务").getByRole("textbox", {
      name: "添加子任务",
    });
    assert.equal(await subtaskB.inputValue(), "");
    assert.equal(await card("参考资料").getByRole("textbox", { name: "链接地址" }).count(), 0);
    assert.equal(await card("提醒").getByRole("textbox", { name: "自定义提醒内容" }).count(), 0);
    await subtaskB.press("Enter");

    // What is typed for B goes to B alone.
    await composerB.getByRole("textbox", { name: "进度内容" }).fill("乙的进度");
    await composerB.getByRole("button", { name: "添加更新" }).click();
    await eventually(async () => (await call("list_progress", { actionId: b.id })).length === 1, "B's entry");
    const [entry] = await call("list_progress", { actionId: b.id });
    assert.equal(entry.content, "乙的进度");
    assert.deepEqual(entry.images, []);
    await subtaskB.fill("乙的子任务");
    await subtaskB.press("Enter");
    await eventually(
      async () => (await call("list_subtasks", { parentId: b.id })).length === 1,
      "B's subtask",
    );
    assert.equal((await call("list_subtasks", { parentId: b.id }))[0].title, "乙的子任务");

    await openRow("草稿甲");
    assert.notEqual(
      await card("进度记录").getByRole("textbox", { name: "进度内容" }).inputValue(),
      "乙的进度",
    );
    assert.deepEqual(await call("list_progress", { actionId: a.id }), []);
    assert.deepEqual(await call("list_subtasks", { parentId: a.id }), []);
    assert.deepEqual(await call("list_references", { actionId: b.id }), []);
    assert.deepEqual(await call("list_reminders", { actionId: b.id }), []);
    assert.deepEqual(problems, []);
  });

  test("the reminder log and the panel's history count a firing while they are open", async () => {
    const a = await create("会响的");
    const log = (title) =>
      sql(
        "INSERT INTO reminder_logs (action_id, action_title, triggered_at) " +
          `VALUES (${a.id}, '${title}', datetime('now', 'localtime'))`,
      );
    log("第一次");
    await page.goto(`${bridge.url}/reminder-logs`);
    await page.getByText("共 1 条记录").waitFor();

    // The loop writes the firing, then tells the page.
    log("第二次");
    const fired = {
      reminder_id: 1,
      action_id: a.id,
      action_title: "会响的",
      custom_title: null,
    };
    await emitUntil(
      "reminder-triggered",
      fired,
      () => page.getByText("共 2 条记录").isVisible(),
      "the second entry",
    );
    await page.getByRole("button", { name: /第二次/ }).waitFor();

    await page.getByRole("button", { name: /第一次/ }).click();
    await shownTitle("会响的");
    await card("提醒").getByRole("button", { name: "提醒记录 (2)" }).waitFor();
    log("第三次");
    await emitUntil(
      "reminder-triggered",
      fired,
      () => card("提醒").getByRole("button", { name: "提醒记录 (3)" }).isVisible(),
      "the panel's third firing",
    );
    await page.getByText("共 3 条记录").waitFor();
    assert.deepEqual(problems, []);
  });

  test("an action set done from its row's circle shows its reminders switched off in the panel", async () => {
    const a = await create("完成就不提醒");
    await call("create_reminder", {
      actionId: a.id,
      input: { remind_at: "2099-01-01 09:00:00", custom_title: "别忘了" },
    });
    await page.goto(`${bridge.url}/inbox`);
    await openRow("完成就不提醒");
    await card("提醒").getByText("别忘了").waitFor();
    await row("完成就不提醒").getByRole("button", { name: "标记为完成" }).click();
    await card("提醒").getByText("别忘了").waitFor({ state: "detached" });
    await panel().getByRole("button", { name: "重新打开" }).waitFor();
    const [reminder] = await call("list_reminders", { actionId: a.id });
    assert.equal(reminder.is_active, false);
    assert.deepEqual(problems, []);
  });

  test("a deleted collection's projects are offered to another collection at once", async () => {
    const gone = await call("create_collection", { input: { name: "要删的集", color: "amber" } });
    await call("create_collection", { input: { name: "留下的集", color: "green" } });
    const project = await call("create_project", { input: { name: "无家可归", color: "blue" } });
    await call("update_project", { id: project.id, input: { collection_id: gone.id } });
    await page.goto(`${bridge.url}/collections`);
    const list = page.getByRole("list", { name: "项目集列表" });
    const addable = page.getByRole("menu", { name: "可添加的项目" });
    const addButton = page.getByRole("button", { name: "添加项目" });
    // Held by the collection about to go, the project is not offered elsewhere.
    await list.getByText("要删的集", { exact: true }).click();
    await page.getByRole("heading", { name: "要删的集" }).waitFor();
    await page.getByText("无家可归", { exact: true }).first().waitFor();
    await list.getByText("留下的集", { exact: true }).click();
    await page.getByRole("heading", { name: "留下的集" }).waitFor();
    if (await addButton.isEnabled()) {
      await addButton.click();
      await addable.waitFor();
      assert.equal(await addable.getByRole("menuitem", { name: "无家可归" }).count(), 0);
      await page.keyboard.press("Escape");
    }

    await list.getByText("要删的集", { exact: true }).click();
    page.once("dialog", (d) => void d.accept());
    await page.getByRole("button", { name: "删除项目集" }).click();
    await toast("项目集已删除").first().waitFor();
    await list.getByText("留下的集", { exact: true }).click();
    await addButton.click();
    await addable.getByRole("menuitem", { name: "无家可归" }).waitFor();
    const [stored] = (await call("list_projects", { includeArchived: false })).filter((p) => p.id === project.id);
    assert.equal(stored.collection_id, null);
    assert.deepEqual(problems, []);
  });

  test("the row's circle tells a refusal with its reason and a done action by the row alone", async () => {
    const done = await create("圆圈完成");
    await create("圆圈被拒");
    await page.goto(`${bridge.url}/inbox`);
    await row("圆圈完成").getByRole("button", { name: "标记为完成" }).click();
    await eventually(async () => (await call("get_action", { id: done.id })).status === "done", "done");

    sql(
      "CREATE TRIGGER refuse_done BEFORE UPDATE OF status ON actions " +
        "BEGIN SELECT RAISE(ABORT, 'done refused'); END",
    );
    try {
      await row("圆圈被拒").getByRole("button", { name: "标记为完成" }).click();
      await toast("操作失败: ").filter({ hasText: "done refused" }).waitFor();
      // The one toast: the done action said nothing.
      assert.equal(await toast("").count(), 1);
      // The row is back as it is stored.
      await row("圆圈被拒").getByRole("button", { name: "标记为完成" }).waitFor();
    } finally {
      sql("DROP TRIGGER refuse_done");
    }
    assert.deepEqual(
      problems.filter((p) => !p.includes("status of 400")),
      [],
    );
  });

  test("退回收件箱 is one write, and a refused one leaves the action where it was", async () => {
    const project = await call("create_project", {
      input: { name: "回收项目" },
    });
    const moved = await create("退回的", {
      project_id: project.id,
      status: "ready",
    });
    const kept = await create("退不回的", {
      project_id: project.id,
      status: "ready",
    });
    await page.goto(`${bridge.url}/today`);
    const sent = sentCommands();
    const toInbox = async () => {
      await panel().getByRole("button", { name: "更多操作" }).click();
      await page.getByRole("menuitem", { name: "退回收件箱" }).click();
    };

    await openRow("退回的");
    await toInbox();
    await toast("状态已更新").waitFor();
    const back = await call("get_action", { id: moved.id });
    assert.equal(back.status, "inbox");
    assert.equal(back.project_id, null);
    const writes = (names) =>
      names.filter((n) => ["return_action_to_inbox", "change_action_status", "update_action"].includes(n));
    assert.deepEqual(writes(sent), ["return_action_to_inbox"]);

    sql(
      "CREATE TRIGGER refuse_move BEFORE UPDATE OF project_id ON actions " +
        "BEGIN SELECT RAISE(ABORT, 'move refused'); END",
    );
    try {
      await openRow("退不回的");
      await toInbox();
      await toast("操作失败").waitFor();
      const stays = await call("get_action", { id: kept.id });
      assert.equal(stays.status, "ready");
      assert.equal(stays.project_id, project.id);
      // The panel and the list show it as it is stored.
      await panel().getByRole("button", { name: "开始执行" }).waitFor();
      await row("退不回的").waitFor();
      assert.deepEqual(writes(sent), ["return_action_to_inbox", "return_action_to_inbox"]);
    } finally {
      sql("DROP TRIGGER refuse_move");
    }
    // The refused command's answer is a 400, which the browser reports; nothing else went wrong.
    assert.deepEqual(
      problems.filter((p) => !p.includes("status of 400")),
      [],
    );
  });

  test("Today, Done and the composer turn to the next day at midnight without any navigation", async () => {
    // A day far from the real one, so that only the page's own clock decides.
    const day = "2030-03-10";
    const next = "2030-03-11";
    const carried = await create("昨天的重点", { status: "ready" });
    await call("set_focus_slot", {
      id: carried.id,
      input: { slot: "mit1", date: day },
    });
    const waiting = await create("明天到期的等待", { due_date: next });
    await call("change_action_status", {
      id: waiting.id,
      input: { status: "waiting" },
    });
    const done = await create("今天做完的");
    await call("change_action_status", {
      id: done.id,
      input: { status: "done" },
    });
    sql(`UPDATE actions SET completed_at = '${next} 08:00:00' WHERE id = ${done.id}`);

    // A browser of its own: the clock below is the whole context's, and the session's page, open
    // on Today, would otherwise jump to the same day and claim its first visit.
    const own = await startBrowser();
    const p = await watchedPage(own, problems);
    try {
      const sent = sentCommands(p);
      const carryOvers = () => sent.filter((n) => n === "carry_over_focus_actions").length;
      // Ten minutes before midnight: the clock runs on meanwhile, and a slow machine has time to
      // load the page before the jump over midnight below.
      await p.clock.install({ time: new Date(`${day}T23:50:00Z`) });
      await p.goto(`${bridge.url}/today`);
      const focus = p.getByRole("region", { name: "最重要的事" });
      await focus.getByText("昨天的重点").waitFor();
      const header = (d) =>
        p.evaluate((text) => {
          const [y, m, dd] = text.split("-").map(Number);
          return new Date(y, m - 1, dd).toLocaleDateString("zh-CN", {
            weekday: "long",
            month: "long",
            day: "numeric",
          });
        }, d);
      await p.getByText(await header(day), { exact: true }).waitFor();
      await eventually(async () => carryOvers() === 1, "the first visit's carry-over", 30_000);
      assert.equal(await p.getByRole("region", { name: /等待中 - 今日到期/ }).count(), 0);

      await p.clock.fastForward("10:00");
      await p.getByText(await header(next), { exact: true }).waitFor();
      await eventually(
        async () => (await call("get_action", { id: carried.id })).focus_date === next,
        "the carry-over",
      );
      await focus.getByText("昨天的重点").waitFor();
      await p.getByRole("region", { name: "等待中 - 今日到期 (1)" }).getByText("明天到期的等待").waitFor();
      assert.equal(await p.evaluate(() => localStorage.getItem("kelmora_last_visit_date")), next);
      // Once a day: a later minute of the same day carries nothing over again.
      await p.clock.fastForward("02:00");
      await p.getByText(await header(next), { exact: true }).waitFor();
      assert.equal(carryOvers(), 2);

      // The composer's date and the Done groups follow the next midnight as well.
      await p.getByRole("link", { name: /已完成/ }).click();
      const doneGroup = (label) => p.getByRole("button", { name: `${label} (1)` });
      await doneGroup("今天").waitFor();
      await p
        .getByRole("listitem", { name: "今天做完的", exact: true })
        .getByText("今天做完的", { exact: true })
        .click();
      const composerDate = (d) =>
        panelOf(p).getByRole("button", {
          name: `发生日期: ${d.replaceAll("-", "/")}`,
        });
      await composerDate(next).waitFor();
      await p.clock.fastForward("24:00:00");
      await doneGroup("昨天").waitFor();
      await composerDate("2030-03-12").waitFor();
      assert.equal(carryOvers(), 2, "the Done page carries nothing over");
    } finally {
      await own.close();
    }
    assert.deepEqual(problems, []);
  });
});
