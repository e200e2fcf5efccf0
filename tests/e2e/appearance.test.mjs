// The page's look in headless chromium against the real backend: the colour and date pickers,
// the light and dark schemes (switched while the page is open) and reduced motion, the Linux key
// hints and shortcuts, the smallest window, and the names dialogs are read with.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { bridgeCaller, eventually, startBridge, startBrowser, watchedPage } from "./harness.mjs";
import { detailPanel } from "./page_parts.mjs";

const pad = (n) => String(n).padStart(2, "0");
const localDate = (d = new Date()) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const PICKER_HINT = "显示可行动、进行中、等待中状态的 Actions（含子任务）";
// Tailwind's amber 500 (an oklch colour) as the canvas draws it in sRGB.
const AMBER_500 = [254, 154, 0];

// WCAG's contrast ratio of two sRGB colours given as [r, g, b] bytes.
function contrast(a, b) {
  const lum = ([r, g, b]) => {
    const lin = (c) => {
      const s = c / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  };
  const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

// A 4 x 4 PNG of near-black artwork on a transparent ground.
const DARK_PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAYAAACp8Z5+AAAAFUlEQVR4nGNgwAa4uLj+gzBuAWQAAJHuBHW+FZvdAAAAAElFTkSuQmCC",
  "base64",
);

const near = (a, b, tolerance = 6) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);

// In the page: the sRGB bytes of any CSS colour, and an element's text colour with the first
// opaque background behind it.
function installColourProbe() {
  const ctx = document.createElement("canvas").getContext("2d", { willReadFrequently: true });
  const bytes = (css) => {
    ctx.clearRect(0, 0, 1, 1);
    ctx.fillStyle = "#000";
    ctx.fillStyle = css;
    ctx.fillRect(0, 0, 1, 1);
    return [...ctx.getImageData(0, 0, 1, 1).data];
  };
  window.__colours = (el, property = "color") => {
    let bg = el;
    while (bg && bytes(getComputedStyle(bg).backgroundColor)[3] < 255) bg = bg.parentElement;
    return {
      fg: bytes(getComputedStyle(el)[property]).slice(0, 3),
      bg: bg ? bytes(getComputedStyle(bg).backgroundColor).slice(0, 3) : [255, 255, 255],
    };
  };
}

describe("the page's look", () => {
  let bridge;
  let browser;
  let page;
  let call;
  let files;
  const problems = [];

  const panel = () => detailPanel(page);
  const colours = (locator, property) => locator.evaluate((el, p) => window.__colours(el, p), property);
  const create = (title, extra = {}) => call("create_action", { input: { title, ...extra } });

  async function openInInbox(title) {
    await page.goto(`${bridge.url}/inbox`);
    await page.getByText(title, { exact: true }).click({ position: { x: 8, y: 6 } });
    await panel().getByRole("button", { name: `标题: ${title}` }).waitFor();
  }

  before(async () => {
    bridge = await startBridge();
    call = bridgeCaller(bridge);
    browser = await startBrowser();
    page = await watchedPage(browser, problems);
    await page.addInitScript(installColourProbe);
    files = mkdtempSync(join(tmpdir(), "kelmora-e2e-look-"));
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    if (files) rmSync(files, { recursive: true, force: true });
  });

  describe("the keys of the platform", () => {
    test("Linux hints name Ctrl, and Ctrl+Enter saves the notes editor", async () => {
      await page.goto(`${bridge.url}/inbox`);
      await page.getByText("全部处理完了。使用 Ctrl+N 记录新想法。", { exact: true }).waitFor();
      assert.equal(await page.getByRole("button", { name: /快速记录/ }).innerText().then((t) => t.includes("Ctrl+N")), true);

      await page.keyboard.press("Control+n");
      const capture = page.getByRole("dialog", { name: "快速记录" });
      await capture.getByText("Ctrl+Shift+Enter", { exact: true }).first().waitFor();
      const dumpHints = await capture.locator("kbd").allInnerTexts();
      assert.ok(dumpHints.includes("Ctrl+Enter") && dumpHints.includes("Ctrl+Shift+Enter"), dumpHints.join(" "));
      await capture.getByRole("button", { name: "单条" }).click();
      await capture.getByRole("button", { name: "展开完整表单 (Ctrl+E)" }).waitFor();
      assert.ok((await capture.locator("kbd").allInnerTexts()).includes("Ctrl+E"));
      await capture.getByRole("button", { name: "展开完整表单 (Ctrl+E)" }).click();
      assert.ok((await capture.locator("kbd").allInnerTexts()).includes("Ctrl+Enter"));
      const text = await capture.innerText();
      assert.doesNotMatch(text, /Cmd|⌘/);
      await page.keyboard.press("Escape");
      await capture.waitFor({ state: "detached" });

      const a = await create("键盘保存");
      await openInInbox("键盘保存");
      await panel().getByRole("button", { name: "全屏编辑备注" }).click();
      const editor = page.getByRole("dialog", { name: "编辑备注" });
      await editor.getByText("Ctrl+Enter 保存 · Esc 取消", { exact: true }).waitFor();
      await editor.getByRole("textbox", { name: "备注内容" }).fill("用 Ctrl 保存");
      await editor.getByRole("textbox", { name: "备注内容" }).press("Control+Enter");
      await editor.waitFor({ state: "detached" });
      await eventually(async () => (await call("get_action", { id: a.id })).notes === "用 Ctrl 保存", "notes saved");
      assert.deepEqual(problems, []);
    });
  });

  describe("the pickers", () => {
    test("the colour panel shows five columns of 28 px swatches, each reachable by mouse and keyboard", async () => {
      const p = await call("create_project", { input: { name: "配色项目", color: "blue" } });
      await page.setViewportSize({ width: 800, height: 600 });
      try {
        await page.goto(`${bridge.url}/projects`);
        await page.getByText("配色项目", { exact: true }).first().click();
        const names = ["石墨", "红色", "橙色", "琥珀", "绿色", "青色", "蓝色", "紫色", "粉色", "玫瑰"];
        const keys = ["stone", "red", "orange", "amber", "green", "cyan", "blue", "purple", "pink", "rose"];
        const stored = async () => (await call("list_projects")).find((x) => x.id === p.id)?.color;
        for (const [i, name] of names.entries()) {
          await page.getByRole("button", { name: /^选择颜色：/ }).click();
          const swatch = page.getByRole("button", { name, exact: true });
          await swatch.waitFor();
          if (i === 0) {
            const boxes = [];
            for (const n of names) boxes.push(await page.getByRole("button", { name: n, exact: true }).boundingBox());
            for (const b of boxes) {
              assert.ok(Math.abs(b.width - 28) < 1 && Math.abs(b.height - 28) < 1, `a swatch of ${b.width}x${b.height}`);
              assert.ok(b.x >= 0 && b.y >= 0 && b.x + b.width <= 800 && b.y + b.height <= 600, "inside the window");
            }
            assert.equal(new Set(boxes.map((b) => Math.round(b.x))).size, 5, "five columns");
            assert.equal(new Set(boxes.map((b) => Math.round(b.y))).size, 2, "two rows");
          }
          await swatch.click(); // a real pointer click: fails when another swatch lies on top
          await eventually(async () => (await stored()) === keys[i], `colour ${name} stored`);
        }

        // By keyboard: the panel takes the focus, Tab walks the swatches, Enter chooses.
        await page.getByRole("button", { name: /^选择颜色：/ }).focus();
        await page.keyboard.press("Enter");
        await page.getByRole("button", { name: "石墨", exact: true }).waitFor();
        await eventually(
          () => page.evaluate(() => document.activeElement?.getAttribute("aria-label") === "石墨"),
          "focus on the first swatch",
        );
        for (let i = 0; i < 4; i++) await page.keyboard.press("Tab");
        await page.keyboard.press("Enter");
        await eventually(async () => (await stored()) === "green", "green by keyboard");
      } finally {
        await page.setViewportSize({ width: 1200, height: 800 });
      }
      assert.deepEqual(problems, []);
    });

    test("the calendar fills the chosen day amber, marks today, has 32 px cells, wherever it opens", async () => {
      const today = localDate();
      const a = await create("日历样式", { due_date: today });
      await openInInbox("日历样式");

      const check = async (grid) => {
        const chosen = grid.locator("td[data-selected] button");
        const { fg, bg } = await chosen.evaluate((el) => window.__colours(el));
        assert.ok(near(bg, AMBER_500), `the chosen day is filled amber, not ${bg}`);
        assert.ok(contrast(fg, bg) > 1.5, "its number stands out");
        const cell = await grid.locator("td[data-day]").first().boundingBox();
        assert.ok(Math.abs(cell.width - 32) < 1 && Math.abs(cell.height - 32) < 1, `cells of ${cell.width}x${cell.height}`);
        const arrow = await grid.locator("xpath=ancestor::*[contains(@class,'rdp-root')]").locator(".rdp-chevron").first();
        const fill = await arrow.evaluate((el) => window.__colours(el, "fill").fg);
        assert.ok(near(fill, AMBER_500), `the month arrows are amber, not ${fill}`);
      };

      // The due date of the panel: today is the chosen day.
      await panel().getByRole("button", { name: /^截止日期: / }).click();
      let grid = page.getByRole("grid");
      await grid.waitFor();
      await check(grid);
      const todayCell = grid.locator("td[data-today]");
      assert.equal(await todayCell.count(), 1);
      // Choosing tomorrow (or the 1st of next month) leaves today marked and in amber.
      const next = new Date();
      next.setDate(next.getDate() + 1);
      await page.getByRole("button", { name: "明天" }).click();
      await eventually(async () => (await call("get_action", { id: a.id })).due_date === localDate(next), "due date stored");

      // The progress composer's date: today marked, not chosen, in amber and bold.
      await page.getByRole("region", { name: "进度记录" }).getByRole("button", { name: /发生日期/ }).click();
      grid = page.getByRole("grid");
      await grid.waitFor();
      await check(grid);
      await page.keyboard.press("Escape");
      await panel().getByRole("button", { name: /^截止日期: / }).click();
      grid = page.getByRole("grid");
      await grid.waitFor();
      if (next.getMonth() === new Date().getMonth()) {
        const marked = grid.locator("td[data-today]:not([data-selected])");
        const { fg } = await marked.evaluate((el) => window.__colours(el));
        assert.ok(fg[0] > fg[2] + 60, `today's number is amber, not ${fg}`);
        assert.ok(Number(await marked.evaluate((el) => getComputedStyle(el).fontWeight)) >= 600, "and bold");
      }
      await page.keyboard.press("Escape");
      assert.deepEqual(problems, []);
    });
  });

  describe("the colour schemes", () => {
    test("the page follows the system's scheme while open, with readable text, toasts and menus included", async () => {
      await create("看看深色");
      await page.emulateMedia({ colorScheme: "light" });
      await page.goto(`${bridge.url}/inbox`);
      const subtitle = page.getByText(/项待处理$/);
      const hint = page.getByRole("button", { name: /快速记录/ }).locator("kbd");
      const navLink = page.getByRole("link", { name: /今天/ });
      await subtitle.waitFor();

      const lightBody = await colours(page.locator("body"));
      assert.ok(near(lightBody.bg, [255, 255, 255]), `a white page, not ${lightBody.bg}`);

      await page.emulateMedia({ colorScheme: "dark" });
      await eventually(async () => (await colours(page.locator("body"))).bg[0] < 60, "the page turns dark");
      const sample = async () => ({
        "the title": await colours(page.getByRole("heading", { name: "收件箱", level: 1 })),
        "a row": await colours(page.getByText("看看深色", { exact: true })),
        "the subtitle": await colours(subtitle),
        "the key hint": await colours(hint),
        "a sidebar link": await colours(navLink),
        "the active link": await colours(page.getByRole("link", { name: /收件箱/ })),
      });
      // The buttons' colours ease over to the new scheme (a transition of their own, which a
      // loaded machine stretches): read them once every background has settled, or at the end.
      let samples = await sample();
      await eventually(async () => {
        samples = await sample();
        return Object.values(samples).every(({ bg }) => bg[0] < 80);
      }, "every sample to settle on the dark scheme").catch(() => {});
      for (const [what, { fg, bg }] of Object.entries(samples)) {
        assert.ok(bg[0] < 80, `${what} sits on a dark background (${bg})`);
        assert.ok(contrast(fg, bg) >= 4.5, `${what}: contrast ${contrast(fg, bg).toFixed(2)} (${fg} on ${bg})`);
      }

      // A toast and a menu opened in the dark scheme are dark too, and follow a switch back.
      await page.getByRole("textbox", { name: /添加到收件箱/ }).fill("深色提示");
      await page.getByRole("textbox", { name: /添加到收件箱/ }).press("Enter");
      const toaster = page.locator("[data-sonner-toaster]");
      await page.locator("[data-sonner-toast]").first().waitFor();
      assert.equal(await toaster.getAttribute("data-sonner-theme"), "dark");
      const toastBg = await colours(page.locator("[data-sonner-toast]").first());
      assert.ok(toastBg.bg[0] < 80, `a dark toast (${toastBg.bg})`);

      await page.getByRole("listitem", { name: "深色提示", exact: true }).getByRole("button", { name: /更多|状态/ }).first().click();
      const menu = page.getByRole("menu");
      await menu.waitFor();
      const menuColours = await colours(menu.getByRole("menuitem").first());
      assert.ok(menuColours.bg[0] < 80 && contrast(menuColours.fg, menuColours.bg) >= 4.5, "a dark, readable menu");

      await page.emulateMedia({ colorScheme: "light" });
      await eventually(async () => (await colours(menu.getByRole("menuitem").first())).bg[0] > 200, "the menu turns light");
      await eventually(async () => (await toaster.getAttribute("data-sonner-theme")) === "light", "the toasts turn light");
      await page.keyboard.press("Escape");
      assert.ok(near((await colours(page.locator("body"))).bg, [255, 255, 255]), "the page is light again");
      assert.deepEqual(problems, []);
    });

    test("the information tooltip is dark with light text in both schemes; a logo sits on a light plate in the dark", async () => {
      const logoFile = join(files, "dark-logo.png");
      writeFileSync(logoFile, DARK_PNG);
      const icon = await call("upload_project_logo", { filePath: logoFile });
      await call("create_project", { input: { name: "深色标志", color: "blue", icon } });
      for (const scheme of ["light", "dark"]) {
        await page.emulateMedia({ colorScheme: scheme });
        await page.goto(`${bridge.url}/today`);
        await page.getByRole("button", { name: "点击选择第 1 件重要的事" }).click();
        const dialog = page.getByRole("dialog", { name: "选择第 1 件重要的事", exact: true });
        await dialog.getByRole("button", { name: PICKER_HINT }).hover();
        const tip = page.getByRole("tooltip");
        await tip.waitFor();
        const { fg, bg } = await colours(tip);
        const { bg: pageBg } = await colours(page.locator("body"));
        assert.ok(Math.max(...bg) < 110, `${scheme}: a dark tooltip (${bg})`);
        assert.ok(contrast(fg, bg) >= 7, `${scheme}: light text on it (${fg} on ${bg})`);
        if (scheme === "dark") assert.ok(contrast(bg, pageBg) >= 1.2, `the tooltip (${bg}) stands out from the page (${pageBg})`);
        await page.keyboard.press("Escape");

        await page.goto(`${bridge.url}/projects`);
        const logo = page.getByRole("listitem", { name: "深色标志", exact: true }).getByRole("img");
        await logo.waitFor();
        const plate = (await colours(logo)).bg;
        if (scheme === "dark") assert.ok(Math.min(...plate) > 200, `a light plate behind the logo (${plate})`);
        else assert.ok(near(plate, [255, 255, 255]), `the logo on the white card (${plate})`);
      }
      await page.emulateMedia({ colorScheme: "light" });
      assert.deepEqual(problems, []);
    });

    test("reduced motion shortens every transition and animation", async () => {
      await page.goto(`${bridge.url}/inbox`);
      const link = page.getByRole("link", { name: /今天/ });
      await link.waitFor();
      const duration = () => link.evaluate((el) => parseFloat(getComputedStyle(el).transitionDuration));
      assert.ok((await duration()) >= 0.1, "a transition without the preference");
      await page.emulateMedia({ reducedMotion: "reduce" });
      await eventually(async () => (await duration()) < 0.001, "the transition is shortened");
      await page.emulateMedia({ reducedMotion: "no-preference" });
    });
  });

  describe("the smallest window", () => {
    before(() => page.setViewportSize({ width: 800, height: 600 }));
    after(() => page.setViewportSize({ width: 1200, height: 800 }));

    test("with the detail panel open a row's title stays readable", async () => {
      const title = "一个很长的标题：整理下周评审需要的所有材料并发给大家";
      await create(title, { due_date: localDate() });
      await openInInbox(title);
      const row = page.getByRole("listitem", { name: title, exact: true }).getByText(title, { exact: true });
      const box = await row.boundingBox();
      const panelBox = await panel().boundingBox();
      const visible = Math.min(box.x + box.width, panelBox.x) - box.x;
      assert.ok(visible >= 150, `only ${Math.round(visible)} px of the title are in view`);
      // The panel itself fits the window.
      assert.ok(panelBox.x + panelBox.width <= 800 && panelBox.width >= 300, `a panel of ${panelBox.width} px`);
    });

    test("the Projects and Collections lists fold away for their detail, whose titles keep their room; truncated names are whole on hover", async () => {
      const name = "一个名字很长的项目：明年春季新品发布会的全部准备工作";
      const title = "一个很长的任务标题：和供应商确认所有物料的交付时间与地点";
      const collection = await call("create_collection", { input: { name: "一个名字也很长的项目集：市场与销售部门", color: "amber" } });
      const p = await call("create_project", { input: { name, color: "green" } });
      await call("update_project", { id: p.id, input: { collection_id: collection.id } });
      const a = await create(title, { project_id: p.id, due_date: "2030-01-01" });
      await call("change_action_status", { id: a.id, input: { status: "ready" } });
      const roomOf = async (locator, what) => {
        const box = await locator.boundingBox();
        assert.ok(box.width >= 150, `${what}: ${Math.round(box.width)} px`);
        assert.ok(box.x + 150 <= 800, `${what} starts at ${box.x}`);
      };

      await page.goto(`${bridge.url}/projects`);
      const card = page.getByRole("listitem", { name, exact: true });
      assert.equal(await card.getByText(name, { exact: true }).getAttribute("title"), name);
      await card.click();
      const header = page.getByRole("heading", { name, level: 2 });
      await roomOf(header, "the project title");
      assert.equal(await header.getByRole("button").getAttribute("title"), name);
      const rowTitle = page.getByRole("listitem", { name: title, exact: true }).getByText(title, { exact: true });
      await roomOf(rowTitle, "the action title");
      assert.equal(await rowTitle.getAttribute("title"), title);
      // The list comes back with the back button, the focus on the card shown.
      assert.equal(await card.isVisible(), false);
      await page.getByRole("button", { name: "返回项目列表" }).click();
      await eventually(() => card.evaluate((li) => li.contains(document.activeElement)), "the focus on the card");
      // Back on the list, the list has the width: no detail squeezed beside it.
      assert.equal(await header.isVisible(), false);
      assert.ok((await card.boundingBox()).width >= 400, "the list takes the window's width");
      // Chosen from the keyboard, the card hands the focus to the detail's back button.
      await page.keyboard.press("Enter");
      await eventually(
        () => page.evaluate(() => document.activeElement?.textContent === "返回项目列表"),
        "the focus on the back button",
      );

      await page.goto(`${bridge.url}/collections`);
      const entry = page.getByRole("list", { name: "项目集列表" }).getByText(collection.name, { exact: true });
      assert.equal(await entry.getAttribute("title"), collection.name);
      await entry.click();
      const heading = page.getByRole("heading", { name: collection.name, level: 2 });
      await roomOf(heading, "the collection name");
      assert.equal(await heading.getByRole("button").getAttribute("title"), collection.name);
      const member = page.getByRole("list", { name: "项目集的项目" }).getByText(name, { exact: true });
      await roomOf(member, "a member project's name");
      assert.equal(await member.getAttribute("title"), name);
      await page.getByRole("button", { name: "返回项目集列表" }).click();
      await eventually(
        () => entry.evaluate((el) => el.closest("button") === document.activeElement),
        "the focus on the collection's entry",
      );
      assert.equal(await heading.isVisible(), false);
      // A wide window shows list and detail side by side, with no way back to offer.
      await page.setViewportSize({ width: 1400, height: 900 });
      try {
        await entry.click();
        await heading.waitFor();
        assert.ok(await entry.isVisible());
        assert.equal(await page.getByRole("button", { name: "返回项目集列表" }).isVisible(), false);
      } finally {
        await page.setViewportSize({ width: 800, height: 600 });
      }
      assert.deepEqual(problems, []);
    });

    test("the backup frequencies keep each choice on one line", async () => {
      await page.goto(`${bridge.url}/settings`);
      await page.getByRole("button", { name: "数据备份" }).click();
      const choices = page.getByRole("group", { name: "备份频率" }).getByRole("button");
      await choices.first().waitFor();
      for (const choice of await choices.all()) {
        const lines = await choice.evaluate((el) => {
          const range = document.createRange();
          range.selectNodeContents(el);
          return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
        });
        assert.equal(lines, 1, `"${await choice.innerText()}" takes ${lines} lines`);
      }
      assert.deepEqual(problems, []);
    });

    test("the icon picker's emoji tab stays inside the window, its remove button in view", async () => {
      await call("create_project", { input: { name: "图标项目", icon: "🚀" } });
      await page.goto(`${bridge.url}/projects`);
      await page.getByRole("button", { name: "新建项目" }).first().click();
      const editor = page.getByRole("dialog", { name: "新建项目" });
      await editor.getByRole("button", { name: "选择 Logo" }).click();
      await page.getByPlaceholder("搜索", { exact: true }).fill("rocket");
      await page.getByRole("option", { name: "🚀", exact: true }).click();
      await editor.getByRole("button", { name: "更换 Logo" }).click();
      const remove = page.getByRole("button", { name: "移除 Logo" });
      await remove.waitFor();
      const box = await remove.boundingBox();
      assert.ok(box.y >= 0 && box.y + box.height <= 600, `移除 Logo at ${box.y}..${box.y + box.height}`);
      await remove.click();
      await editor.getByRole("button", { name: "选择 Logo" }).waitFor();
      await page.keyboard.press("Escape");
      assert.deepEqual(problems, []);
    });
  });

  test("the toast region has a Chinese name", async () => {
    await page.goto(`${bridge.url}/today`);
    await page.getByRole("heading", { name: "今天", level: 1 }).waitFor();
    const regions = await page.getByRole("region").evaluateAll((els) => els.map((e) => e.getAttribute("aria-label")));
    assert.ok(!regions.some((n) => /Notifications/.test(n ?? "")), `regions: ${regions}`);
    await page.getByRole("region", { name: "通知 (Alt+T)", exact: true }).waitFor({ state: "attached" });
  });

  test("the pickers' dialogs have one name and one info button", async () => {
    await page.goto(`${bridge.url}/today`);
    await page.getByRole("button", { name: "点击选择第 1 件重要的事" }).click();
    const dialog = page.getByRole("dialog", { name: "选择第 1 件重要的事", exact: true });
    await dialog.waitFor();
    assert.equal(await dialog.getByRole("button", { name: PICKER_HINT }).count(), 1);
    assert.equal(await dialog.getAttribute("aria-describedby"), null, "no hidden copy of the title");
    await page.keyboard.press("Escape");
    assert.deepEqual(problems, []);
  });
});
