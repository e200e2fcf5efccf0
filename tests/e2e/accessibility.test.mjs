// What assistive technology meets, checked by axe-core over every screen and every open dialog,
// panel, menu and popover, in the light and the dark scheme, at the smallest window (800 x 600)
// and a large one (1400 x 900), on a small database and on one of 10,000 actions. A state fails
// on any critical or serious finding, on a landmark that is not unique and on a page without a
// top-level heading. The light palette is kept as it is, so colour contrast counts only in the
// dark scheme.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { before, describe, test } from "node:test";
import { pageSession } from "./harness.mjs";
import { detailPanel } from "./page_parts.mjs";
import { makeBigDatabase } from "./window/big_database.mjs";

const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

const SIZES = [
  [800, 600],
  [1400, 900],
];
const SCHEMES = ["light", "dark"];
const ALWAYS_COUNTED = new Set(["landmark-unique", "page-has-heading-one"]);

// While a modal menu holds the focus, the menu library hides the rest of the page from
// assistive technology (so its focusable parts count as hidden focusable content, and its
// heading as none) and the menu itself stands outside the landmarks, where it is portalled. That
// is what a modal menu is; the same page without the menu is scanned as a state of its own.
const MODAL_MENU_RULES = ["aria-hidden-focus", "region", "page-has-heading-one"];

// Settles the page: two frames for the styles of a new scheme or size, then every finite
// animation and transition to its end (a fading popover would be measured half drawn).
async function settle(page) {
  await page.evaluate(async () => {
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const finite = document
      .getAnimations()
      .filter((a) => a.effect?.getComputedTiming().endTime !== Infinity);
    await Promise.all(finite.map((a) => a.finished.catch(() => {})));
  });
}

// The buttons that open a menu or a popover: the engines read them as combo boxes or as buttons
// with a pop-up, and the name is what tells a listener what opens. Each name says it: what the
// button shows or acts on, then in brackets (after the record it belongs to) what opens. The
// items of a menu that open another are menu items, and say it by their role.
const SAYS_WHAT_IT_OPENS = /^[^（）]+（(?:[^（），]+，)?(?:打开|选择)[^（），]+）$/;
const openersNotSaying = (page) =>
  page.evaluate(
    (pattern) =>
      [...document.querySelectorAll("[aria-haspopup]:not([aria-haspopup=false])")]
        .filter((el) => !el.closest("[aria-hidden=true], [inert]") && el.getClientRects().length)
        .filter((el) => !["menuitem", "menuitemradio", "menuitemcheckbox"].includes(el.getAttribute("role")))
        .map((el) => el.getAttribute("aria-label") ?? el.textContent.trim())
        .filter((name) => !new RegExp(pattern).test(name)),
    SAYS_WHAT_IT_OPENS.source,
  );

// The findings that count, each as one line: the state, the rule, its impact and where.
async function scan(page, state, scheme) {
  await page.emulateMedia({ colorScheme: scheme });
  await settle(page);
  if (!(await page.evaluate(() => "axe" in window))) await page.evaluate(axeSource);
  const disabled = [...(state.modalMenu ? MODAL_MENU_RULES : []), ...(scheme === "light" ? ["color-contrast"] : [])];
  const violations = await page.evaluate(async (off) => {
    const result = await window.axe.run(document, {
      rules: Object.fromEntries(off.map((id) => [id, { enabled: false }])),
      resultTypes: ["violations"],
    });
    return result.violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      targets: v.nodes.slice(0, 3).map((n) => n.target.join(" > ")),
      count: v.nodes.length,
    }));
  }, disabled);
  const [w, h] = [page.viewportSize().width, page.viewportSize().height];
  const unsaid = await openersNotSaying(page);
  return violations
    .filter((v) => v.impact === "critical" || v.impact === "serious" || ALWAYS_COUNTED.has(v.id))
    .map((v) => `${state.name} (${scheme}, ${w}x${h}): ${v.id} [${v.impact}] ×${v.count} at ${v.targets.join(" | ")}`)
    .concat(unsaid.map((name) => `${state.name} (${scheme}, ${w}x${h}): an opener that does not say what it opens: ${name}`));
}

// Opens each state of a group in turn on one page load and scans it in both schemes; a state's
// `open` starts from the state before it, its `close` (Escape unless given) returns to the page.
async function scanGroup(page, url, group) {
  await page.goto(url + group.path);
  await page.getByRole("heading", { name: group.heading, level: 1 }).waitFor();
  await group.ready?.(page);
  const found = [];
  for (const state of group.states) {
    await state.open?.(page);
    for (const scheme of SCHEMES) found.push(...(await scan(page, state, scheme)));
    if (state.open) {
      if (state.close) await state.close(page);
      else await page.keyboard.press("Escape");
    }
  }
  return found;
}

const dialog = (page, name) => page.getByRole("dialog", { name });
const panel = detailPanel;
const menu = (page) => page.getByRole("menu");
const clickAndWait = (click, shown) => async (page) => {
  await click(page).click();
  await shown(page).waitFor();
};
// A menu opened by a button: open while a menu shows; closed again once it is gone.
const menuState = (name, button) => ({
  name,
  modalMenu: true,
  open: clickAndWait(button, menu),
  close: async (page) => {
    await page.keyboard.press("Escape");
    await menu(page).waitFor({ state: "detached" });
  },
});
const dialogState = (name, button, title = name) => ({
  name,
  open: clickAndWait(button, (p) => dialog(p, title)),
  close: async (page) => {
    await page.keyboard.press("Escape");
    await dialog(page, title).waitFor({ state: "detached" });
  },
});

// The states of the small database, grouped by the page load they start from.
function smallDatabaseGroups() {
  const openPanel = async (page, title) => {
    await page.getByText(title, { exact: true }).first().click({ position: { x: 8, y: 6 } });
    await panel(page).getByRole("button", { name: `标题: ${title}` }).waitFor();
  };
  const fromPanel = (page) => panel(page);
  // The status bar's menu (its subtasks' rows have menus of the same name, shown as icons).
  const statusMenuButton = (page) =>
    fromPanel(page).getByRole("button", { name: "更多操作" }).filter({ hasText: "更多操作" });
  return [
    {
      path: "/today",
      heading: "今天",
      states: [
        { name: "Today" },
        dialogState("the pomodoro length dialog", (p) => p.getByRole("button", { name: "选择番茄时长" }), /番茄/),
        dialogState(
          "the focus slot picker",
          (p) => p.getByRole("button", { name: "点击选择第 2 件重要的事" }),
          "选择第 2 件重要的事",
        ),
        {
          name: "the quick capture dialog",
          open: async (page) => {
            await page.keyboard.press("Control+n");
            await dialog(page, "快速记录").waitFor();
          },
        },
        {
          name: "the quick capture's full form",
          open: async (page) => {
            await page.keyboard.press("Control+n");
            const capture = dialog(page, "快速记录");
            await capture.getByRole("button", { name: "单条" }).click();
            await capture.getByRole("button", { name: "展开完整表单 (Ctrl+E)" }).click();
            await capture.getByRole("button", { name: /^状态/ }).waitFor();
          },
        },
      ],
    },
    {
      path: "/inbox",
      heading: "收件箱",
      states: [
        { name: "Inbox" },
        {
          name: "the page explanation",
          open: clickAndWait(
            (p) => p.getByRole("button", { name: "页面说明" }),
            (p) => p.getByText("作用", { exact: true }),
          ),
        },
        menuState("a row's menu", (p) =>
          p.getByRole("listitem", { name: "回复客户的邮件" }).getByRole("button", { name: "更多操作" }).first(),
        ),
        {
          name: "the detail panel",
          open: (page) => openPanel(page, "回复客户的邮件"),
          close: async () => {},
        },
        menuState("the panel's status menu", statusMenuButton),
        {
          name: "the panel's date picker",
          open: clickAndWait(
            (p) => fromPanel(p).getByRole("button", { name: /^截止日期/ }).first(),
            (p) => p.getByRole("grid"),
          ),
        },
        menuState("the panel's project menu", (p) => fromPanel(p).getByRole("button", { name: /^项目:/ })),
        {
          name: "the panel with all its fields",
          open: async (page) => {
            await fromPanel(page).getByRole("button", { name: /^\+ 添加更多字段/ }).click();
            await fromPanel(page).getByRole("button", { name: /^精力等级/ }).waitFor();
          },
          close: async () => {},
        },
        menuState("the panel's energy menu", (p) => fromPanel(p).getByRole("button", { name: /^精力等级/ })),
        {
          name: "the panel's reminder form",
          open: clickAndWait(
            (p) => fromPanel(p).getByRole("button", { name: "添加提醒" }),
            (p) => fromPanel(p).getByRole("group", { name: "添加提醒" }),
          ),
          close: async (page) => {
            const form = fromPanel(page).getByRole("group", { name: "添加提醒" });
            await form.getByRole("button", { name: "取消" }).click();
            await form.waitFor({ state: "detached" });
          },
        },
        {
          name: "the panel's link form",
          open: clickAndWait(
            (p) => fromPanel(p).getByRole("button", { name: "添加链接" }),
            (p) => fromPanel(p).getByRole("textbox", { name: "链接地址" }),
          ),
          close: async (page) => {
            const field = fromPanel(page).getByRole("textbox", { name: "链接地址" });
            await field.press("Escape");
            await field.waitFor({ state: "detached" });
          },
        },
        {
          name: "the panel's waiting form",
          open: async (page) => {
            await statusMenuButton(page).click();
            await page.getByRole("menuitem", { name: "标记等待某人" }).click();
            await fromPanel(page).getByText("你在等谁？").waitFor();
          },
          close: (page) => fromPanel(page).getByRole("button", { name: "取消" }).click(),
        },
        {
          name: "the panel's blocker form",
          open: async (page) => {
            await statusMenuButton(page).click();
            await page.getByRole("menuitem", { name: "标记为阻塞" }).click();
            await fromPanel(page).getByText("什么阻塞了这个？").waitFor();
          },
          close: async () => {},
        },
        menuState("the blocker type menu", (p) => fromPanel(p).getByRole("button", { name: /^类型/ })),
        {
          name: "the panel's delete confirmation",
          open: async (page) => {
            await fromPanel(page).getByRole("button", { name: "取消" }).click();
            await statusMenuButton(page).click();
            await page.getByRole("menuitem", { name: "删除" }).click();
            await page.getByRole("alertdialog", { name: "确认删除" }).waitFor();
          },
          close: (page) => fromPanel(page).getByRole("button", { name: "取消" }).click(),
        },
        {
          name: "the notes editor",
          open: async (page) => {
            await openPanel(page, "整理评审材料");
            await fromPanel(page).getByRole("button", { name: "全屏编辑备注" }).click();
            await dialog(page, "编辑备注").waitFor();
          },
        },
        {
          name: "the panel in full screen",
          open: async (page) => {
            await fromPanel(page).getByRole("button", { name: "全屏", exact: true }).click();
            await fromPanel(page).getByRole("button", { name: "退出全屏" }).waitFor();
          },
          close: (page) => fromPanel(page).getByRole("button", { name: "退出全屏" }).click(),
        },
      ],
    },
    {
      path: "/waiting",
      heading: "等待中",
      states: [
        { name: "Waiting" },
        {
          name: "a waiting action in the panel",
          open: (page) => openPanel(page, "等设计稿"),
        },
      ],
    },
    { path: "/blocked", heading: "阻塞", states: [{ name: "Blocked" }] },
    { path: "/done", heading: "已完成", states: [{ name: "Done" }] },
    { path: "/reminder-logs", heading: "提醒记录", states: [{ name: "the reminder log" }] },
    {
      // The focus page shows while a session runs: started from Today, ended at the end.
      path: "/today",
      heading: "今天",
      ready: async (page) => {
        await page.getByRole("button", { name: /^开始番茄专注/ }).click();
        await page.getByRole("heading", { name: /^专注模式/, level: 1 }).waitFor();
      },
      states: [
        { name: "Focus" },
        dialogState(
          "the session's action picker",
          (p) => p.getByRole("button", { name: "添加", exact: true }),
          "添加 Action",
        ),
        {
          name: "the sidebar's running session",
          open: async (page) => {
            await page.getByRole("button", { name: "结束专注" }).click();
            await page.getByRole("heading", { name: "今天", level: 1 }).waitFor();
          },
          close: async () => {},
        },
      ],
    },
    {
      path: "/projects",
      heading: "项目",
      states: [
        { name: "Projects" },
        dialogState("the project editor", (p) => p.getByRole("button", { name: "新建项目" }).first(), "新建项目"),
        {
          name: "the icon picker",
          open: async (page) => {
            await page.getByRole("button", { name: "新建项目" }).first().click();
            await dialog(page, "新建项目").getByRole("button", { name: "选择 Logo" }).click();
            await page.getByPlaceholder("搜索", { exact: true }).waitFor();
          },
          close: async (page) => {
            await page.keyboard.press("Escape");
            await page.keyboard.press("Escape");
            await dialog(page, "新建项目").waitFor({ state: "detached" });
          },
        },
        {
          name: "a project's detail",
          open: async (page) => {
            await page.getByText("发布新版本", { exact: true }).first().click();
            await page.getByRole("button", { name: "选择颜色" }).waitFor();
          },
          close: async () => {},
        },
        {
          name: "the colour picker",
          open: clickAndWait(
            (p) => p.getByRole("button", { name: "选择颜色" }),
            (p) => p.getByRole("button", { name: "玫瑰" }),
          ),
        },
        menuState("the project's status menu", (p) => p.getByRole("button", { name: /^项目状态: / })),
      ],
    },
    {
      path: "/collections",
      heading: "项目集",
      states: [
        { name: "Collections" },
        dialogState("the collection editor", (p) => p.getByRole("button", { name: "新建项目集" }), "新建项目集"),
        {
          name: "a collection's detail",
          open: async (page) => {
            await page.getByRole("list", { name: "项目集列表" }).getByText("工作", { exact: true }).click();
            await page.getByRole("button", { name: "添加项目" }).waitFor();
          },
          close: async () => {},
        },
        // A menu of the page's own, not modal: the rest of the page stays as it is.
        {
          ...menuState("the collection's project menu", (p) => p.getByRole("button", { name: "添加项目" })),
          modalMenu: false,
        },
      ],
    },
    { path: "/people", heading: "人员", states: [{ name: "People" }] },
    {
      path: "/ai",
      heading: "AI 助手",
      states: [
        { name: "the AI assistant" },
        {
          name: "the weekly report tab",
          open: clickAndWait(
            (p) => p.getByRole("tab", { name: "周报" }),
            (p) => p.getByRole("button", { name: "生成周报" }),
          ),
          close: async () => {},
        },
        {
          name: "the insight tab",
          open: clickAndWait(
            (p) => p.getByRole("tab", { name: "洞察" }),
            (p) => p.getByRole("button", { name: "生成洞察" }),
          ),
          close: async () => {},
        },
      ],
    },
    { path: "/help", heading: "帮助中心", states: [{ name: "Help" }] },
    {
      path: "/settings",
      heading: "设置",
      // Each section with the heading it shows once its data is in.
      states: [
        ["通知", "通知设置"],
        ["AI 配置", "AI 设置"],
        ["数据备份", "数据备份"],
        ["更新记录", "更新记录"],
        ["关于", "关于"],
      ].map(([section, heading]) => ({
        name: `the settings' ${section}`,
        open: async (page) => {
          await page.getByRole("navigation", { name: "设置分类" }).getByRole("button", { name: section }).click();
          await page.getByRole("heading", { name: heading, level: 2 }).waitFor();
        },
        close: async () => {},
      })),
    },
  ];
}

async function fillSmallDatabase(call) {
  const collection = await call("create_collection", { input: { name: "工作", color: "amber" } });
  const project = await call("create_project", { input: { name: "发布新版本", color: "green" } });
  await call("update_project", { id: project.id, input: { collection_id: collection.id, icon: "🚀" } });
  await call("create_project", { input: { name: "网站改版", color: "blue" } });
  const person = await call("create_person", { input: { name: "李雷" } });
  const today = new Date().toISOString().slice(0, 10);
  const make = (title, extra = {}) => call("create_action", { input: { title, ...extra } });
  await make("整理评审材料", { notes: "**先**列提纲，再[发给大家](https://example.org/)" });
  const reply = await make("回复客户的邮件", { due_date: today });
  await call("create_action", { input: { title: "查一下邮件地址", parent_id: reply.id } });
  const ready = await make("写发布说明", { project_id: project.id });
  await call("change_action_status", { id: ready.id, input: { status: "ready" } });
  await call("set_focus_slot", { id: ready.id, input: { slot: "mit1", date: today } });
  await call("create_progress", { actionId: ready.id, input: { content: "写好了第一段", occurred_at: today } });
  const waiting = await make("等设计稿", { project_id: project.id });
  await call("change_action_status", { id: waiting.id, input: { status: "waiting", waiting_for_person_id: person.id } });
  const blocked = await make("等服务器权限", { project_id: project.id });
  await call("create_blocker", { input: { action_id: blocked.id, blocker_type: "resource", description: "没有账号" } });
  await call("change_action_status", { id: blocked.id, input: { status: "blocked" } });
  const done = await make("订会议室");
  await call("change_action_status", { id: done.id, input: { status: "done" } });
}

describe("accessibility on a small database", () => {
  let bridge;
  let page;
  let call;
  const problems = [];
  pageSession(problems, (s) => ({ bridge, call, page } = s));
  before(() => fillSmallDatabase(call));

  for (const [w, h] of SIZES)
    for (const group of smallDatabaseGroups())
      test(`${group.path} and what opens there at ${w}x${h}`, async () => {
        await page.setViewportSize({ width: w, height: h });
        const found = await scanGroup(page, bridge.url, group);
        assert.deepEqual(found, []);
        assert.deepEqual(problems, []);
      });
});

describe("accessibility on 10,000 actions", () => {
  let bridge;
  let page;
  const problems = [];
  pageSession(problems, (s) => ({ bridge, page } = s), {
    prepare: (dataHome) => makeBigDatabase(dataHome, 10_000),
  });

  const groups = [
    {
      path: "/inbox",
      heading: "收件箱",
      states: [
        { name: "Inbox" },
        {
          name: "an action in the panel",
          open: async (page) => {
            await page.getByText("想法 00002", { exact: true }).click({ position: { x: 8, y: 6 } });
            await panel(page).getByRole("button", { name: "标题: 想法 00002" }).waitFor();
          },
        },
      ],
    },
    { path: "/today", heading: "今天", states: [{ name: "Today" }] },
    { path: "/done", heading: "已完成", states: [{ name: "Done" }] },
    {
      path: "/projects",
      heading: "项目",
      states: [
        {
          name: "a project's detail",
          open: async (page) => {
            await page.getByText("项目 01", { exact: true }).first().click();
            await page.getByText("行动 00001", { exact: true }).waitFor();
          },
          close: async () => {},
        },
        {
          name: "a ready action with its subtasks in the panel",
          open: async (page) => {
            await page.getByText("行动 00001", { exact: true }).click({ position: { x: 8, y: 6 } });
            await panel(page).getByRole("button", { name: "标题: 行动 00001" }).waitFor();
          },
        },
      ],
    },
  ];
  for (const [w, h] of SIZES)
    for (const group of groups)
      test(`${group.path} and what opens there at ${w}x${h}`, async () => {
        await page.setViewportSize({ width: w, height: h });
        const found = await scanGroup(page, bridge.url, group);
        assert.deepEqual(found, []);
        assert.deepEqual(problems, []);
      });
});
