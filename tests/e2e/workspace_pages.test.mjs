// Collections, the AI assistant, settings with backups, and help, driven in headless chromium
// against the real backend behind kelmora-test-bridge; results are checked through the bridge.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { startFakeAi } from "./fake_ai.mjs";
import { bridgeCaller, dragTo, eventually, root, startBridge, startBrowser, watchedPage } from "./harness.mjs";
import { toastOf } from "./page_parts.mjs";

const shots = join(root, "build/e2e");
const pad = (n) => String(n).padStart(2, "0");
const localDate = (d = new Date()) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
function thisMonday() {
  const d = new Date();
  d.setDate(d.getDate() - ((d.getDay() + 6) % 7));
  return localDate(d);
}

describe("collections, AI assistant, settings and help", () => {
  let bridge;
  let browser;
  let page;
  let ai;
  let backupDir;
  const problems = [];

  const call = (cmd, args) => bridgeCaller(bridge)(cmd, args);

  const toast = (text) => toastOf(page, text);
  const shot = (name) => page.screenshot({ path: join(shots, `${name}.png`) });

  before(async () => {
    mkdirSync(shots, { recursive: true });
    backupDir = mkdtempSync(join(tmpdir(), "kelmora-e2e-backups-"));
    ai = await startFakeAi();
    bridge = await startBridge({ env: { KELMORA_BRIDGE_DIALOG_ANSWER: backupDir } });
    await call("set_ai_config", { config: { apiUrl: ai.baseUrl, apiKey: "test-key", modelName: "fake" } });
    browser = await startBrowser();
    await browser.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: bridge.url });
    page = await watchedPage(browser, problems);
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await ai?.close();
    rmSync(backupDir, { recursive: true, force: true });
  });

  describe("collections", () => {
    const list = () => page.getByRole("list", { name: "项目集列表" });
    const item = (name) => list().getByRole("listitem", { name, exact: true });
    const collections = () => call("list_collections");

    test("start empty, are created with a colour and a description", async () => {
      await page.goto(`${bridge.url}/collections`);
      await page.getByText("暂无项目集").waitFor();
      await page.getByText("选择一个项目集查看详情").waitFor();

      for (const [name, color, description] of [
        ["工作", "绿色", "工作相关的项目"],
        ["生活", null, ""],
      ]) {
        await page.getByRole("button", { name: "新建项目集" }).click();
        const dialog = page.getByRole("dialog", { name: "新建项目集" });
        const create = dialog.getByRole("button", { name: "创建" });
        assert.equal(await create.isDisabled(), true);
        await dialog.getByPlaceholder("项目集名称").fill(`  ${name} `);
        if (color) await dialog.getByRole("button", { name: color }).click();
        if (description) await dialog.getByPlaceholder("项目集描述（可选）").fill(description);
        await create.click();
        await toast("项目集已创建").first().waitFor();
        await dialog.waitFor({ state: "detached" });
      }
      const stored = await collections();
      assert.deepEqual(
        stored.map((c) => [c.name, c.color, c.description]),
        [
          ["工作", "green", "工作相关的项目"],
          ["生活", "blue", null],
        ],
      );
    });

    test("add projects with their statistics, rename, describe and remove them", async () => {
      const [work] = await collections();
      const site = await call("create_project", { input: { name: "网站改版" } });
      await call("create_project", { input: { name: "旧档案", status: "archived" } });
      await call("create_action", { input: { title: "写文案", project_id: site.id, status: "ready" } });
      await call("create_action", { input: { title: "画草图", project_id: site.id, status: "doing" } });
      const done = await call("create_action", {
        input: { title: "定范围", project_id: site.id, status: "ready" },
      });
      await call("change_action_status", { id: done.id, input: { status: "done" } });

      // Entering the page loads the projects again.
      await page.goto(`${bridge.url}/collections`);
      await item("工作").click();
      const add = page.getByRole("button", { name: "添加项目" });
      await add.click();
      const menu = page.getByRole("menu", { name: "可添加的项目" });
      // Archived projects and the Inbox are not offered.
      assert.deepEqual(await menu.getByRole("menuitem").allTextContents(), ["网站改版"]);
      await menu.getByRole("menuitem", { name: "网站改版" }).click();
      await toast("已添加到项目集").first().waitFor();
      await eventually(
        async () =>
          (await call("list_projects", { includeArchived: false })).find((p) => p.id === site.id)
            .collection_id === work.id,
        "the project in the collection",
      );
      assert.equal(await add.isDisabled(), true);
      await page.getByText("1 个项目").waitFor();
      await page.getByText("1可行动").or(page.getByText("1 可行动")).first().waitFor();
      const numbers = page.locator("section").first();
      await eventually(
        async () =>
          /1\s*可行动/.test(await numbers.innerText()) &&
          /1\s*进行中/.test(await numbers.innerText()) &&
          /1\s*已完成/.test(await numbers.innerText()),
        "the statistics line",
      );
      await page.getByText("2 待处理").waitFor();
      assert.equal(
        await item("工作")
          .innerText()
          .then((t) => t.trim().endsWith("1")),
        true,
      );
      await shot("collections");

      // Rename: blanks keep the old name; a real name is trimmed.
      await page.getByRole("heading", { name: "工作" }).click();
      await page.getByLabel("项目集名称").fill("   ");
      await page.getByLabel("项目集名称").press("Enter");
      await page.getByRole("heading", { name: "工作" }).click();
      await page.getByLabel("项目集名称").fill(" 工作项目 ");
      await page.getByLabel("项目集名称").press("Enter");
      await page.getByRole("heading", { name: "工作项目" }).waitFor();
      // Emptying the description removes it.
      await page.getByText("工作相关的项目").click();
      await page.getByLabel("项目集描述").fill("");
      await page.getByRole("button", { name: "保存", exact: true }).click();
      await page.getByText("点击添加描述...").waitFor();
      await eventually(async () => {
        const c = (await collections()).find((x) => x.id === work.id);
        return c.name === "工作项目" && c.description === null;
      }, "the renamed collection without description");

      const row = page.getByRole("list", { name: "项目集的项目" }).getByRole("listitem").first();
      await row.hover();
      await row.getByRole("button", { name: "从项目集中移除" }).click();
      await toast("已从项目集中移除").first().waitFor();
      await page.getByText("暂无项目，点击上方「添加项目」按钮添加").waitFor();
      const back = (await call("list_projects", { includeArchived: false })).find((p) => p.id === site.id);
      assert.equal(back.collection_id, null);
    });

    test("are reordered by dragging and deleted after a confirmation", async () => {
      const before = await collections();
      await dragTo(page, item("生活"), item("工作项目"), "工作项目");
      await eventually(async () => (await collections())[0].name === "生活", "the new order stored");
      const after = await collections();
      const work = after.find((c) => c.name === "工作项目");
      const life = after.find((c) => c.name === "生活");
      assert.ok(life.sort_order < work.sort_order);
      assert.equal(after.length, before.length);

      await item("生活").click();
      await page.getByRole("heading", { name: "生活" }).waitFor();
      // Declining sends nothing.
      const asked = [];
      page.once("dialog", (d) => {
        asked.push(d.message());
        void d.dismiss();
      });
      await page.getByRole("button", { name: "删除项目集" }).click();
      assert.equal((await collections()).length, 2);
      page.once("dialog", (d) => {
        asked.push(d.message());
        void d.accept();
      });
      await page.getByRole("button", { name: "删除项目集" }).click();
      assert.deepEqual(asked, Array(2).fill("确定要删除项目集「生活」吗？其中的项目不会被删除。"));
      await toast("项目集已删除").first().waitFor();
      await page.getByText("选择一个项目集查看详情").waitFor();
      assert.deepEqual(
        (await collections()).map((c) => c.name),
        ["工作项目"],
      );
    });
  });

  describe("the AI assistant", () => {
    const report = () => page.getByRole("article", { name: "报告内容" });
    const stored = (reportType, startDate, endDate = startDate) =>
      call("get_ai_report", { input: { reportType, startDate, endDate } });

    test("streams a daily report in, saves it, lists it and copies it as Markdown", async () => {
      const today = localDate();
      ai.state.reply = "# 今日复盘\n\n- 完成了**定范围**\n- 明天继续写文案";
      ai.state.chunk = 5;
      await page.goto(`${bridge.url}/ai`);
      await page.getByRole("heading", { name: "AI 助手" }).waitFor();
      await page.getByText('选择日期后点击"生成日报"').waitFor();
      assert.equal(await page.getByRole("button", { name: "下一个" }).isDisabled(), true);
      await page.getByRole("button", { name: "生成日报" }).click();
      await report().getByRole("heading", { name: "今日复盘" }).waitFor();
      await page.getByRole("button", { name: "重新生成" }).waitFor();
      const saved = await eventually(() => stored("daily", today), "the saved daily report");
      assert.equal(saved.content, ai.state.reply);
      // The request carried the period's data to the service.
      assert.match(JSON.stringify(ai.state.requests.at(-1).body), /定范围/);
      const history = page.getByRole("region", { name: "历史报告" });
      const d = new Date();
      await history.getByRole("button", { name: `${d.getMonth() + 1}月${d.getDate()}日` }).waitFor();

      await report().getByRole("button", { name: "复制为 Markdown" }).click();
      await toast("已复制到剪贴板").first().waitFor();
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), ai.state.reply);
      await shot("ai-daily");

      // The day before has no report; the history chip brings today's back at once.
      await page.getByRole("button", { name: "上一个" }).click();
      await page.getByText('选择日期后点击"生成日报"').waitFor();
      await history.getByRole("button").first().click();
      await report().getByRole("heading", { name: "今日复盘" }).waitFor();
    });

    test("a long report streamed in small pieces shows what the stored text shows when opened afresh", async () => {
      const code = "const total = done.length;\n\n\nreturn total / all;";
      ai.state.reply = Array.from(
        { length: 12 },
        (_, i) =>
          `## 第 ${i + 1} 节\n\n这一节的*说明*，跨过\n两行。\n\n- 一项\n- 二项\n  - 子项\n\n1. 甲\n\n2. 乙\n\n> 引用\n\n` +
          (i % 3 === 0 ? "```js\n" + code + "\n```\n\n" : "---\n\n"),
      ).join("") + "全文完";
      ai.state.chunk = 7;
      // On the day before, so that today's report stays for the tests after this one.
      await page.goto(`${bridge.url}/ai`);
      await page.getByRole("button", { name: "上一个" }).click();
      await page.getByRole("button", { name: "生成日报" }).click();
      await report().getByRole("button", { name: "复制为 Markdown" }).waitFor();
      // Drawn as Markdown once the view's code has come in, which the page just loaded may still fetch.
      await report().getByRole("heading", { name: "第 12 节" }).waitFor();
      const body = () => report().locator("div").first().innerHTML();
      const streamed = await body();
      assert.equal(await report().getByRole("heading", { level: 2 }).count(), 12);
      assert.equal(await report().locator("pre code").first().textContent(), code + "\n");
      assert.doesNotMatch(streamed, /data-caret/);
      // Each list and quote is laid out and painted by itself: the engine then leaves those
      // already shown alone as the text grows below them.
      const uncontained = await report()
        .locator("ul, ol, blockquote")
        .evaluateAll((els) =>
          els.filter((el) => !/layout.*paint|strict|content/.test(getComputedStyle(el).contain)).map((el) => el.tagName),
        );
      assert.deepEqual(uncontained, []);
      await page.getByRole("button", { name: "下一个" }).click();
      await report().getByRole("heading", { name: "今日复盘" }).waitFor();
      const d = new Date();
      d.setDate(d.getDate() - 1);
      await page
        .getByRole("region", { name: "历史报告" })
        .getByRole("button", { name: `${d.getMonth() + 1}月${d.getDate()}日` })
        .click();
      await report().getByRole("heading", { name: "第 12 节" }).waitFor();
      assert.equal(await body(), streamed);
      // Back on today, where the next test goes on.
      await page.getByRole("button", { name: "下一个" }).click();
      await report().getByRole("heading", { name: "今日复盘" }).waitFor();
    });

    // The style updates of the page while `act` runs, as the number of elements each styled
    // (from the engine's trace), counted once two frames have been drawn after it.
    const styledWhile = async (act) => {
      const cdp = await page.context().newCDPSession(page);
      const counts = [];
      cdp.on("Tracing.dataCollected", ({ value }) => {
        for (const e of value) if (e.name === "UpdateLayoutTree" && e.args?.elementCount) counts.push(e.args.elementCount);
      });
      const complete = new Promise((r) => cdp.once("Tracing.tracingComplete", r));
      await cdp.send("Tracing.start", { categories: "devtools.timeline", transferMode: "ReportEvents" });
      try {
        await act();
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      } finally {
        await cdp.send("Tracing.end");
        await complete;
        await cdp.detach();
      }
      return counts;
    };

    // A popover opens at the end of the document's body: the page's own elements beside it are
    // not styled again, however long the report they show, as it opens and as it closes.
    test("the page explanation beside a long report styles only itself, takes the focus and gives it back", async () => {
      await page.goto(`${bridge.url}/ai`);
      await page.getByRole("button", { name: "上一个" }).click();
      await report().getByRole("heading", { name: "第 12 节" }).waitFor();
      const shown = await report().locator("*").count();
      const info = page.getByRole("button", { name: /^页面说明/ });
      const explanation = page.getByRole("dialog", { name: "页面说明" });
      const opening = await styledWhile(async () => {
        await info.click();
        await explanation.getByText("作用", { exact: true }).waitFor();
      });
      await eventually(() => explanation.evaluate((el) => el.contains(document.activeElement)), "the focus in the popover");
      const closing = await styledWhile(async () => {
        await page.keyboard.press("Escape");
        await explanation.waitFor({ state: "detached" });
      });
      await eventually(() => info.evaluate((el) => el === document.activeElement), "the focus back on its button");
      for (const [when, counts] of [["opening", opening], ["closing", closing]]) {
        assert.ok(counts.length > 0, `${when}: no style update traced`);
        assert.ok(Math.max(...counts) < shown, `${when}: styled ${counts.join(", ")} elements; the report has ${shown}`);
      }
      await page.getByRole("button", { name: "下一个" }).click();
      await report().getByRole("heading", { name: "今日复盘" }).waitFor();
    });

    test("a stored report's read that answers after a generation began leaves the streamed text", async () => {
      await page.goto(`${bridge.url}/ai`);
      await report().getByRole("heading", { name: "今日复盘" }).waitFor();
      await page.getByRole("button", { name: "上一个" }).click();
      await report().getByRole("heading", { name: "第 12 节" }).waitFor();
      // The read of the day before that is held until the report has been streamed and saved,
      // then answers what it found when it was asked: nothing.
      let held;
      const asked = new Promise((resolve) => (held = resolve));
      await page.route("**/invoke/get_ai_report", (route) => held(route));
      try {
        await page.getByRole("button", { name: "上一个" }).click();
        const read = await asked;
        ai.state.reply = "# 前天的复盘\n\n补上前天的记录。";
        await page.getByRole("button", { name: /^(生成日报|重新生成)$/ }).click();
        await report().getByRole("button", { name: "复制为 Markdown" }).waitFor();
        await read.fulfill({ status: 200, contentType: "application/json", body: "null" });
        // A call after it answers once the page has taken the held answer; then two frames.
        await page.evaluate(() => window.__KELMORA__.invoke("get_changelog"));
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        await report().getByRole("heading", { name: "前天的复盘" }).waitFor();
        assert.equal(await page.getByText('选择日期后点击"生成日报"').count(), 0);
      } finally {
        await page.unrouteAll();
      }
      await page.getByRole("button", { name: "下一个" }).click();
      await page.getByRole("button", { name: "下一个" }).click();
      await report().getByRole("heading", { name: "今日复盘" }).waitFor();
    });

    test("an empty answer keeps the stored report; a failed stream shows its error and saves nothing", async () => {
      const today = localDate();
      const before = (await stored("daily", today)).content;
      ai.state.reply = "";
      await page.getByRole("button", { name: "重新生成" }).click();
      await toast("生成报告失败").first().waitFor();
      await report().getByRole("heading", { name: "今日复盘" }).waitFor();
      assert.equal((await stored("daily", today)).content, before);

      ai.state.status = 500;
      try {
        await page.getByRole("button", { name: "重新生成" }).click();
        await toast("the service is down").first().waitFor();
      } finally {
        ai.state.status = 200;
      }
      assert.equal((await stored("daily", today)).content, before);
      // The text received before the error stays on screen, unsaved; the button offers a first try.
      await page.getByRole("button", { name: "生成日报" }).waitFor();
    });

    test("a weekly report is saved under this week, Monday to Sunday", async () => {
      const start = thisMonday();
      ai.state.reply = "## 本周总结\n\n本周完成 1 项。";
      await page.getByRole("tab", { name: "周报" }).click();
      await page.getByText('选择周次后点击"生成周报"').waitFor();
      await page.getByRole("button", { name: "生成周报" }).click();
      await report().getByRole("heading", { name: "本周总结" }).waitFor();
      const endDate = new Date(`${start}T12:00:00`);
      endDate.setDate(endDate.getDate() + 6);
      const saved = await eventually(() => stored("weekly", start, localDate(endDate)), "the weekly report");
      assert.equal(saved.content, ai.state.reply);
      await page
        .getByRole("region", { name: "历史报告" })
        .getByRole("button", { name: `${start.slice(5)} ~ ${localDate(endDate).slice(5)}` })
        .waitFor();
    });

    test("insights stream in beside their statistics and are kept", async () => {
      const today = localDate();
      for (let i = 0; i < 10; i++) await call("create_action", { input: { title: `收件 ${i}` } });
      ai.state.reply = "### 洞察\n\n收件箱需要清理。";
      await page.getByRole("tab", { name: "洞察" }).click();
      await page.getByText(`数据分析截至 ${today}`).waitFor();
      await page.getByRole("button", { name: "生成洞察" }).click();
      await report().getByRole("heading", { name: "洞察" }).waitFor();
      const risks = page.getByRole("region", { name: "风险与瓶颈" });
      await risks.getByText(/Inbox 积压 1\d 项/).waitFor();
      await page.getByRole("region", { name: "效率模式" }).getByText("完成率").waitFor();
      await page.getByRole("button", { name: "重新分析" }).waitFor();
      const saved = await eventually(() => stored("insight", today), "the insight");
      assert.equal(saved.content, ai.state.reply);
      await shot("ai-insight");
    });

    test("the insight panels never list the seeded Inbox project", async () => {
      await call("create_project", { input: { name: "健康的项目", color: "green" } });
      await page.getByRole("button", { name: "重新分析" }).click();
      const health = page.getByRole("region", { name: "项目健康度" });
      await health.getByText("健康的项目", { exact: true }).waitFor();
      await page.getByRole("button", { name: "重新分析" }).waitFor();
      const names = await health.getByRole("listitem").allInnerTexts();
      assert.ok(names.length > 0 && !names.some((n) => /^Inbox\b/.test(n.trim())), `listed: ${names}`);
      assert.equal(await health.getByText("Inbox", { exact: true }).count(), 0);
    });

    // The engine wakes for a stepped animation only at its steps: a smooth one beside a text
    // streaming in would have the window paint on every display frame.
    test("while a report streams in, its spinner and its caret move in steps", async () => {
      ai.state.reply = "## 上周回顾\n\n这一段还在写，后面还有";
      ai.state.chunk = 4;
      ai.state.hold(16);
      try {
        await page.goto(`${bridge.url}/ai`);
        await page.getByRole("tab", { name: "周报" }).click();
        await page.getByRole("button", { name: "上一个" }).click();
        await page.getByRole("button", { name: "生成周报" }).click();
        await report().getByRole("heading", { name: "上周回顾" }).waitFor();
        await report().locator("[data-caret]").waitFor();
        await page.getByRole("button", { name: "正在生成..." }).waitFor();
        const running = await page.evaluate(() =>
          document
            .getAnimations()
            .filter((a) => a instanceof CSSAnimation)
            .map((a) => {
              const el = a.effect.target;
              return {
                name: a.animationName,
                within: el.closest("button, article").tagName,
                timing: getComputedStyle(el).animationTimingFunction,
              };
            })
            .sort((a, b) => a.name.localeCompare(b.name)),
        );
        assert.deepEqual(
          running.map(({ name, within }) => [name, within]),
          [
            ["pulse", "ARTICLE"],
            ["spin", "BUTTON"],
          ],
        );
        for (const a of running) assert.match(a.timing, /^steps\(\d+/, `${a.name}: ${a.timing}`);
      } finally {
        ai.state.release();
      }
      await report().getByRole("button", { name: "复制为 Markdown" }).waitFor();
      assert.equal(await report().locator("[data-caret]").count(), 0);
    });
  });

  describe("settings", () => {
    const openSection = async (name) => {
      await page.getByRole("navigation", { name: "设置分类" }).getByRole("button", { name }).click();
    };

    test("notifications switch off and on through the stored setting", async () => {
      await page.goto(`${bridge.url}/settings`);
      const sw = page.getByRole("switch", { name: "启用通知提醒" });
      assert.equal(await sw.getAttribute("aria-checked"), "true");
      await sw.click();
      await toast("已关闭通知").first().waitFor();
      assert.equal(await call("get_setting", { key: "notification_enabled" }), "false");
    });

    test("the AI settings are saved and their connection tested", async () => {
      await openSection("AI 配置");
      await page.getByRole("button", { name: "DeepSeek" }).click();
      await page.getByRole("textbox", { name: "API Key" }).fill("sk-page-key");
      // A preset keeps the key; the address goes back to the fake service.
      await page.getByLabel("API URL").fill(ai.baseUrl);
      await page.getByLabel("模型名称").fill("fake-model");
      await page.getByRole("button", { name: "保存", exact: true }).click();
      await toast("AI 配置已保存").first().waitFor();
      assert.deepEqual(await call("get_ai_config"), {
        apiUrl: ai.baseUrl,
        apiKey: "sk-page-key",
        modelName: "fake-model",
      });
      assert.equal(await page.getByRole("button", { name: "保存", exact: true }).isDisabled(), true);
      ai.state.reply = "ok";
      await page.getByRole("button", { name: "测试连接" }).click();
      await page.getByRole("status").filter({ hasText: "连接成功" }).waitFor();
      await shot("settings-ai");
    });

    test("backups: folder chosen, backup now, the archive listed, a restore scheduled, deleted", async () => {
      await openSection("数据备份");
      await page.getByText("未设置").waitFor();
      assert.equal(await page.getByRole("button", { name: "立即备份" }).isDisabled(), true);
      // The interval works without a folder.
      await page.getByRole("group", { name: "备份频率" }).getByRole("button", { name: "每12小时" }).click();
      await eventually(
        async () => (await call("get_backup_config")).intervalHours === 12,
        "the interval stored",
      );

      await page.getByRole("button", { name: "选择目录" }).click();
      await toast("备份目录已设置").first().waitFor();
      assert.equal((await call("get_backup_config")).backupDir, backupDir);

      await page.getByRole("button", { name: "立即备份" }).click();
      await page.getByRole("status").filter({ hasText: "备份成功" }).waitFor();
      const files = readdirSync(backupDir).filter((f) => f.endsWith(".zip"));
      assert.equal(files.length, 1);
      const archive = page.getByRole("list", { name: "备份文件" }).getByRole("listitem", { name: files[0] });
      await archive.waitFor();
      // The change after the backup sends the new time of the last backup, not the old one.
      const afterBackup = (await call("get_backup_config")).lastBackupAt;
      assert.ok(afterBackup);
      await page.getByRole("group", { name: "最大保留份数" }).getByRole("button", { name: "14" }).click();
      await eventually(
        async () => (await call("get_backup_config")).maxBackups === 14,
        "the kept count stored",
      );
      assert.equal((await call("get_backup_config")).lastBackupAt, afterBackup);
      await page.getByText("上次备份: 刚刚").waitFor();
      await shot("settings-backup");

      // By the keyboard: the toasts at the bottom right may lie over the row.
      await archive.getByRole("button", { name: "恢复" }).press("Enter");
      await page.getByRole("dialog", { name: "确认恢复" }).getByRole("button", { name: "确认恢复" }).click();
      await toast("恢复成功，请手动重启应用以使更改生效").first().waitFor();
      assert.equal(existsSync(join(bridge.dataDir, "pending_restore.json")), true);

      await archive.getByRole("button", { name: "删除" }).press("Enter");
      await page.getByRole("dialog", { name: "确认删除" }).getByRole("button", { name: "确认删除" }).click();
      await toast("备份已删除").first().waitFor();
      await page.getByText("暂无备份记录").waitFor();
      assert.deepEqual(
        readdirSync(backupDir).filter((f) => f.endsWith(".zip")),
        [],
      );
    });

    test("the release notes and the about card", async () => {
      await openSection("更新记录");
      await page.getByText("最新版本").waitFor();
      await openSection("关于");
      const version = await call("plugin:app|version");
      await page.getByText(`v${version}`).waitFor();
      // The support address is a mail link, handed to the system's opener.
      const mail = page.getByRole("link", { name: /^[^@\s]+@[^@\s]+$/ });
      const address = await mail.innerText();
      assert.equal(await mail.getAttribute("href"), `mailto:${address}`);
      await mail.click();
      await eventually(
        async () => (await (await fetch(`${bridge.url}/__bridge/recorded`)).json()).opened.includes(`mailto:${address}`),
        "the mail link opened",
      );
      assert.equal(new URL(page.url()).pathname, "/settings");
    });
  });

  test("the help page explains the statuses and calls no command", async () => {
    const invoked = [];
    const onRequest = (r) => {
      const m = /\/invoke\/([^?]+)/.exec(r.url());
      if (m) invoked.push(decodeURIComponent(m[1]));
    };
    // The frame reads the subtasks once the first page has drawn, listens for the notifications'
    // actions and checks for an update two seconds after start (on a slow machine after the help
    // page has drawn); the help page itself reads nothing.
    const frameCalls = ["list_all_subtasks", "plugin:notification|register_listener", "plugin:updater|check"].map(
      (name) => page.waitForResponse((r) => r.url().endsWith(`/invoke/${encodeURIComponent(name)}`)),
    );
    await page.goto(`${bridge.url}/help`);
    await page.getByRole("heading", { name: "Action 状态说明" }).waitFor();
    await Promise.all(frameCalls);
    page.on("request", onRequest);
    await page.getByRole("button", { name: "Action 状态" }).click();
    await page.getByText("状态流转").waitFor();
    for (const name of ["Inbox", "Ready", "Doing", "Blocked", "Waiting", "Done", "Dropped"])
      await page.getByRole("heading", { name, exact: true }).waitFor();
    page.off("request", onRequest);
    assert.deepEqual(invoked, []);
    await shot("help");
  });

  test("the pages logged no error on the way", () => {
    assert.deepEqual(problems, []);
  });
});
