// The Projects page: the editor with colour, emoji and logo, the detail edited in place,
// reordering by dragging, archiving and unarchiving, and a project's actions, driven in headless
// chromium against the real backend behind kelmora-test-bridge and checked in the database.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { bridgeClient, dragAnnounced, dragTo, eventually, root, startBridge, startBrowser, watchedPage } from "./harness.mjs";
import { PNG_1X1, toastOf } from "./page_parts.mjs";

const shots = join(root, "build/e2e");
// A 1 × 1 PNG, named with an upper-case extension, which the backend stores in lower case.
const PNG = PNG_1X1;

describe("the Projects page", () => {
  let bridge;
  let browser;
  let page;
  let files;
  const problems = [];

  const call = (cmd, args) => bridgeClient(bridge.url).call(cmd, args);
  const recorded = () => bridgeClient(bridge.url).recorded();
  const projects = () => call("list_projects", { includeArchived: true });
  const projectNamed = async (name) => (await projects()).find((p) => p.name === name);
  const logos = () => (existsSync(join(bridge.dataDir, "logos")) ? readdirSync(join(bridge.dataDir, "logos")) : []);


  const listColumn = () => page.getByRole("complementary", { name: "项目列表" });
  const card = (name) => listColumn().getByRole("listitem", { name, exact: true });
  const toast = (text) => toastOf(page, text);
  const editor = () => page.getByRole("dialog", { name: "新建项目" });

  async function openProjects() {
    await page.goto(`${bridge.url}/projects`);
    await page.getByRole("heading", { name: "项目", level: 1 }).waitFor();
  }


  before(async () => {
    mkdirSync(shots, { recursive: true });
    files = mkdtempSync(join(tmpdir(), "kelmora-e2e-logo-"));
    writeFileSync(join(files, "LOGO.PNG"), PNG);
    bridge = await startBridge({ env: { KELMORA_BRIDGE_DIALOG_ANSWER: join(files, "LOGO.PNG") } });
    browser = await startBrowser();
    page = await watchedPage(browser, problems);
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    if (files) rmSync(files, { recursive: true, force: true });
  });

  test("with nothing yet the list holds only the no-project entry", async () => {
    await openProjects();
    const entry = listColumn().getByRole("button", { name: /^无项目/ });
    assert.equal((await entry.innerText()).replace(/\s+/g, " ").trim(), "无项目 0");
    await listColumn().getByRole("button", { name: "显示已完成/已归档 (0)" }).waitFor();
    assert.equal(await listColumn().getByRole("heading").count(), 1, "only the page title");
    await page.getByText("选择一个项目查看详情").waitFor();
  });

  test("a project is created with a colour, an emoji and texts; a blank name is refused", async () => {
    await listColumn().getByRole("button", { name: "新建项目" }).click();
    await editor().getByPlaceholder("输入项目名称").fill("   ");
    await editor().getByRole("button", { name: "创建" }).click();
    await toast("请输入项目名称").waitFor();

    await editor().getByPlaceholder("输入项目名称").fill("Rocket launch");
    await editor().getByRole("button", { name: "紫色" }).click();
    await editor().getByRole("button", { name: "选择 Logo" }).click();
    const search = page.getByPlaceholder("搜索", { exact: true });
    await search.fill("rocket");
    await page.getByRole("option", { name: "🚀", exact: true }).click();
    await editor().getByRole("button", { name: "更换 Logo" }).waitFor();
    await editor().getByPlaceholder("项目描述（可选）").fill("  Go to space  ");
    await editor().getByPlaceholder("项目目标（可选）").fill("Orbit");
    await editor().getByPlaceholder("项目目标（可选）").press("Enter");
    await toast("项目已创建").waitFor();
    await editor().waitFor({ state: "detached" });

    const p = await projectNamed("Rocket launch");
    assert.deepEqual(
      { color: p.color, icon: p.icon, status: p.status, description: p.description, goal: p.goal, type: p.project_type },
      { color: "purple", icon: "🚀", status: "active", description: "Go to space", goal: "Orbit", type: "active" },
    );
    const created = (await recorded()).analytics.filter((e) => e.name === "project_created");
    assert.deepEqual(created, [{ name: "project_created", props: { type: "active" } }]);
    await listColumn().getByRole("heading", { name: "进行中 (1)" }).waitFor();
    await card("Rocket launch").waitFor();
    assert.deepEqual(problems, []);
  });

  test("a logo chosen as an image is copied under a new lower-case name and shown from the asset route", async () => {
    await listColumn().getByRole("button", { name: "新建项目" }).click();
    await editor().getByPlaceholder("输入项目名称").fill("Logo project");
    await editor().getByRole("button", { name: "选择 Logo" }).click();
    await page.getByRole("tab", { name: "图片" }).click();
    await page.getByRole("button", { name: "选择图片" }).click();
    await editor().getByRole("button", { name: "更换 Logo" }).waitFor();
    await editor().getByRole("button", { name: "创建" }).click();
    // The toast of the project before may still be shown beside this one.
    await toast("项目已创建").first().waitFor();

    const p = await eventually(() => projectNamed("Logo project"), "the created project");
    const m = /^image:([0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}\.png)$/.exec(p.icon);
    assert.ok(m, `a logo reference: ${p.icon}`);
    assert.deepEqual(logos(), [m[1]]);
    const img = card("Logo project").locator("img");
    await img.waitFor();
    assert.match(await img.getAttribute("src"), /^\/asset\//);
    await eventually(() => img.evaluate((el) => el.complete && el.naturalWidth === 1), "the logo to load");
    assert.deepEqual(problems, []);
  });

  test("the detail edits in place; replacing the logo deletes the old file once saved", async () => {
    await card("Logo project").click();
    const detail = page.getByRole("button", { name: "Logo project", exact: true });
    await detail.click();
    const field = page.getByRole("textbox", { name: "项目名称" });
    await field.fill("Never saved");
    await field.press("Escape");
    await page.getByRole("button", { name: "Logo project", exact: true }).click();
    await field.fill("   ");
    await field.press("Enter");
    await page.getByRole("button", { name: "Logo project", exact: true }).click();
    await field.fill("Brand refresh");
    await field.press("Enter");
    const p = await eventually(() => projectNamed("Brand refresh"), "the new name");
    assert.equal((await projects()).filter((x) => x.name === "Logo project").length, 0);

    await page.getByRole("button", { name: "添加项目描述..." }).click();
    await page.getByRole("textbox", { name: "项目描述" }).fill("Line one");
    await page.getByRole("textbox", { name: "项目描述" }).press("Enter");
    await page.getByRole("textbox", { name: "项目描述" }).pressSequentially("Line two");
    await page.getByRole("heading", { name: "项目", level: 1 }).click();
    await eventually(async () => (await projectNamed("Brand refresh")).description === "Line one\nLine two", "the description");

    const oldLogo = p.icon.slice("image:".length);
    await page.getByRole("button", { name: "选择 Logo" }).click();
    await page.getByRole("tab", { name: "Emoji" }).click();
    await page.getByPlaceholder("搜索", { exact: true }).fill("star");
    await page.getByRole("option", { name: "⭐", exact: true }).click();
    await eventually(async () => (await projectNamed("Brand refresh")).icon === "⭐", "the emoji icon");
    await eventually(() => !logos().includes(oldLogo), "the old logo file to go");

    // Removing the icon leaves the dashed square here and the colour dot on the card.
    await page.getByRole("button", { name: "选择 Logo" }).click();
    await page.getByRole("button", { name: "移除 Logo" }).click();
    await eventually(async () => (await projectNamed("Brand refresh")).icon === "", "no icon");
    assert.deepEqual(problems, []);
  });

  test("dragging a card onto another reorders the projects of that status", async () => {
    await openProjects();
    const before = (await call("list_projects", { includeArchived: false })).map((p) => p.name);
    assert.deepEqual(before.slice(1), ["Brand refresh", "Rocket launch"]);
    await dragTo(page, card("Rocket launch"), card("Brand refresh"), "Brand refresh");
    await eventually(async () => {
      const names = (await call("list_projects", { includeArchived: false })).map((p) => p.name);
      return names.indexOf("Rocket launch") < names.indexOf("Brand refresh");
    }, "the new order");
    const cards = await listColumn()
      .getByRole("list", { name: "进行中" })
      .getByRole("listitem")
      .evaluateAll((els) => els.map((el) => el.getAttribute("aria-label")));
    assert.deepEqual(cards, ["Rocket launch", "Brand refresh"]);
    await page.screenshot({ path: join(shots, "projects.png") });
  });

  test("a card is chosen with Enter; its grip moves it from the keyboard", async () => {
    await openProjects();
    const grip = (name) => card(name).getByRole("button", { name: `拖动排序: ${name}` });
    // The card takes the focus just before its grip; Enter chooses it and starts no drag.
    await grip("Brand refresh").focus();
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("Enter");
    await page.getByRole("heading", { name: "Brand refresh", level: 2 }).waitFor();
    assert.equal(await card("Brand refresh").getAttribute("aria-current"), "true");

    await grip("Rocket launch").focus();
    await page.keyboard.press("Space");
    await dragAnnounced(page, "「Rocket launch」");
    // An arrow pressed before the drag listens is not seen: pressed again while nothing moved.
    for (let attempt = 1; ; attempt++) {
      await page.keyboard.press("ArrowDown");
      try {
        await dragAnnounced(page, "「Rocket launch」移到了「Brand refresh」的位置", 5_000);
        break;
      } catch (e) {
        if (attempt === 3) throw e;
      }
    }
    await page.keyboard.press("Space");
    await eventually(async () => {
      const names = (await call("list_projects", { includeArchived: false })).map((p) => p.name);
      return names.indexOf("Brand refresh") < names.indexOf("Rocket launch");
    }, "the card moved below the next one");
    assert.deepEqual(problems, []);
  });

  test("an archived project stays reachable while the archived ones are shown, and is unarchived", async () => {
    await card("Rocket launch").click();
    await page.getByRole("button", { name: "项目状态: 进行中" }).click();
    await page.getByRole("menuitem", { name: "已归档" }).click();
    await eventually(async () => (await projectNamed("Rocket launch")).status === "archived", "the archive");
    await card("Rocket launch").waitFor({ state: "detached" });
    // Still selected: its detail stays.
    await page.getByRole("button", { name: "项目状态: 已归档" }).waitFor();

    // A new visit loads the archived projects while they are shown.
    await openProjects();
    // The switch counts the archived project it shows, though the store does not hold it yet.
    await listColumn().getByRole("button", { name: "显示已完成/已归档 (1)" }).click();
    await listColumn().getByRole("heading", { name: "已归档 (1)" }).waitFor();
    await card("Rocket launch").click();
    await page.getByRole("button", { name: "项目状态: 已归档" }).click();
    await page.getByRole("menuitem", { name: "进行中" }).click();
    await eventually(async () => (await projectNamed("Rocket launch")).status === "active", "the unarchive");
    await listColumn().getByRole("heading", { name: "进行中 (2)" }).waitFor();

    // Leaving the page drops the archived projects from the page's list again: on Today, an
    // action of an archived project is shown in no group, and the heading counts the rows shown.
    const brand = await projectNamed("Brand refresh");
    await call("update_project", { id: brand.id, input: { status: "archived" } });
    await call("create_action", { input: { title: "Hidden work", project_id: brand.id, status: "ready" } });
    await openProjects();
    await listColumn().getByRole("heading", { name: "已归档 (1)" }).waitFor();
    await page.getByRole("navigation", { name: "主导航" }).getByRole("link", { name: /^今天/ }).click();
    await page.getByRole("heading", { name: "可行动 (0)" }).waitFor();
    await page.getByText("没有可行动的任务。先处理你的收件箱吧。").waitFor();
    assert.equal(await page.getByText("Hidden work").count(), 0);
    await call("update_project", { id: brand.id, input: { status: "active" } });
    await openProjects();
    await listColumn().getByRole("button", { name: "隐藏已完成/已归档 (0)" }).click();
    assert.deepEqual(problems, []);
  });

  test("a project's detail shows its progress and its actions by status, and captures into it", async () => {
    const p = await projectNamed("Rocket launch");
    const make = async (title, status) => {
      const a = await call("create_action", { input: { title, project_id: p.id, status: "ready" } });
      if (status !== "ready") await call("change_action_status", { id: a.id, input: { status } });
    };
    await make("Build engine", "ready");
    await make("Paint hull", "done");
    await make("Dropped idea", "dropped");
    await make("Triage later", "inbox");
    await openProjects();
    await card("Rocket launch").click();
    await page.getByText("25% · 1/4").waitFor();
    for (const heading of ["可行动 (1)", "收件箱 (1)", "已完成 (1)"])
      await page.getByRole("button", { name: heading }).waitFor();
    await page.getByRole("listitem", { name: "Build engine" }).waitFor();
    // Inbox and done start closed; dropped actions are in no section.
    assert.equal(await page.getByRole("listitem", { name: "Paint hull" }).count(), 0);
    assert.equal(await page.getByText("Dropped idea").count(), 0);
    await page.getByRole("button", { name: "已完成 (1)" }).click();
    await page.getByRole("listitem", { name: "Paint hull" }).waitFor();

    const input = page.getByPlaceholder("添加任务到此项目...");
    await input.fill("Launch day");
    await input.press("Enter");
    const created = await eventually(
      async () => (await call("list_actions", { filter: null })).find((a) => a.title === "Launch day"),
      "the captured action",
    );
    assert.deepEqual({ project: created.project_id, status: created.status }, { project: p.id, status: "ready" });
    await page.getByText("20% · 1/5").waitFor();
    await page.screenshot({ path: join(shots, "project_detail.png") });

    // The action opens in the panel, which takes the detail's place until it closes.
    await page.getByRole("listitem", { name: "Build engine" }).getByText("Build engine").click();
    await page.getByRole("complementary", { name: "任务详情" }).waitFor();
    assert.equal(await page.getByText("20% · 1/5").count(), 0);

    // The no-project entry lists the actions without project.
    await call("create_action", { input: { title: "Loose end", status: "ready" } });
    await openProjects();
    await listColumn().getByRole("button", { name: /^无项目/ }).click();
    await page.getByText("1 个活跃任务").waitFor();
    await page.getByRole("listitem", { name: "Loose end" }).waitFor();
    assert.deepEqual(problems, []);
  });
});
