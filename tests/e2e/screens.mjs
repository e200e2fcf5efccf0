// A tour of every screen, dialog and picker in the light and the dark scheme at the smallest
// window (800 x 600) and a large one (1400 x 900), for looking at the page's look after a change:
//   node screens.mjs [output folder]      (default build/e2e/screens)
// Not a test: it asserts nothing beyond the screens opening.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { bridgeCaller, root, startBridge, startBrowser } from "./harness.mjs";
import { ROUTES } from "./routes.mjs";

const out = process.argv[2] ?? join(root, "build/e2e/screens");
mkdirSync(out, { recursive: true });

const SIZES = [
  [800, 600],
  [1400, 900],
];
const SCHEMES = ["light", "dark"];

const bridge = await startBridge();
const browser = await startBrowser();
const call = bridgeCaller(bridge);
try {
  const collection = await call("create_collection", { input: { name: "工作", color: "amber" } });
  const project = await call("create_project", { input: { name: "发布新版本", color: "green" } });
  await call("update_project", { id: project.id, input: { collection_id: collection.id, icon: "🚀" } });
  const person = await call("create_person", { input: { name: "李雷" } });
  const today = new Date().toISOString().slice(0, 10);
  await call("create_action", {
    input: { title: "一个很长的标题：整理下周评审需要的所有材料并发给大家", notes: "**先**列提纲" },
  });
  await call("create_action", { input: { title: "回复客户的邮件", due_date: today } });
  const ready = await call("create_action", { input: { title: "写发布说明", project_id: project.id } });
  await call("change_action_status", { id: ready.id, input: { status: "ready" } });
  const waiting = await call("create_action", { input: { title: "等设计稿", project_id: project.id } });
  await call("change_action_status", { id: waiting.id, input: { status: "waiting", waiting_for_person_id: person.id } });
  await call("create_progress", { actionId: ready.id, input: { content: "写好了第一段", occurred_at: today } });
  const report = "# 今日工作日报\n\n## 完成\n\n- 写完**发布说明**的初稿\n- 和设计对了一遍 `今天` 页面\n  - 子项：颜色\n\n> 提醒：等待超过 7 天的事项需要跟进。\n\n```\n进度 = 已完成 / 总数\n```\n\n1. 第一件\n2. 第二件\n\n[发布页](https://example.org/) 之后再看。\n";
  await call("save_ai_report", { input: { reportType: "daily", startDate: today, endDate: today, content: report } });

  const page = await browser.context.newPage();
  const shot = (name, scheme, [w, h]) => page.screenshot({ path: join(out, `${name}-${scheme}-${w}x${h}.png`) });
  const panel = () => page.getByRole("complementary", { name: "任务详情" });

  for (const size of SIZES) {
    await page.setViewportSize({ width: size[0], height: size[1] });
    for (const scheme of SCHEMES) {
      await page.emulateMedia({ colorScheme: scheme });
      for (const [path, , title] of ROUTES) {
        await page.goto(bridge.url + path);
        await page.getByRole("heading", { name: title, level: 1 }).waitFor();
        await page.waitForTimeout(300);
        await shot(path.slice(1), scheme, size);
      }

      // The inbox with an action open in the detail panel, and its date picker.
      await page.goto(`${bridge.url}/inbox`);
      await page.getByText("回复客户的邮件", { exact: true }).click();
      await panel().waitFor();
      await page.waitForTimeout(300);
      await shot("inbox-detail", scheme, size);
      await panel().getByRole("button", { name: /^截止日期/ }).first().click();
      await page.getByRole("grid").waitFor();
      await shot("date-picker", scheme, size);
      await page.keyboard.press("Escape");

      // The notes editor.
      await page.getByText("一个很长的标题：整理下周评审需要的所有材料并发给大家", { exact: true }).click({ position: { x: 10, y: 5 } });
      await panel().getByRole("button", { name: "全屏编辑备注" }).click();
      await page.getByRole("dialog", { name: "编辑备注" }).waitFor();
      await shot("notes-editor", scheme, size);
      await page.keyboard.press("Escape");

      // Quick capture, in its dump mode.
      await page.keyboard.press("Control+n");
      await page.getByRole("dialog", { name: "快速记录" }).waitFor();
      await page.waitForTimeout(300);
      await shot("quick-capture", scheme, size);
      await page.keyboard.press("Escape");

      // The project detail's colour picker and the project editor's emoji picker.
      await page.goto(`${bridge.url}/projects`);
      await page.getByText("发布新版本", { exact: true }).first().click();
      await page.getByRole("button", { name: "选择颜色" }).click();
      await page.getByRole("button", { name: "玫瑰" }).waitFor();
      await shot("color-picker", scheme, size);
      await page.keyboard.press("Escape");
      // A narrow window folds the list away while a project is shown.
      if (size[0] < 1024) await page.getByRole("button", { name: "返回项目列表" }).click();
      await page.getByRole("button", { name: "新建项目" }).first().click();
      await page.getByRole("dialog", { name: "新建项目" }).getByRole("button", { name: "选择 Logo" }).click();
      await page.getByPlaceholder("搜索", { exact: true }).waitFor();
      await page.waitForTimeout(500);
      await shot("icon-picker", scheme, size);
      await page.keyboard.press("Escape");
      await page.keyboard.press("Escape");

      // The Today page's picker of an important thing.
      await page.goto(`${bridge.url}/today`);
      await page.getByRole("button", { name: "点击选择第 1 件重要的事" }).click();
      await page.getByRole("dialog", { name: "选择第 1 件重要的事" }).waitFor();
      await shot("focus-slot-picker", scheme, size);
      await page.keyboard.press("Escape");
    }
  }
  console.log(`screenshots in ${out}`);
} finally {
  await browser.close();
  await bridge.stop();
}
