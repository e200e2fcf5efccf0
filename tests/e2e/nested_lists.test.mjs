// Long lists whose rows hold their subtasks: scrolling far down stays where it was scrolled and
// reaches the end of each list, however many rows with subtasks the scroll draws on its way. A few
// rows hold long subtask lists, windowed in the page's list.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { before, describe, test } from "node:test";
import { eventually, listScroll, pageSession } from "./harness.mjs";
import { rowOf } from "./page_parts.mjs";

const EACH = 600;
// Subtasks of a row: most have two, every hundredth has a long list.
const stepsOf = (i) => (i % 100 === 50 ? 40 : 2);

describe("long lists with subtasks", () => {
  let bridge;
  let call;
  let page;
  const problems = [];
  // The ready rows' ids by their number.
  const ids = [];

  const row = (title) => rowOf(page, title);
  const scrollTop = () => listScroll(page);

  pageSession(problems, (s) => ({ bridge, call, page } = s));
  before(async () => {
    const parents = await call("batch_create_actions", {
      inputs: [
        ...Array.from({ length: EACH }, (_, i) => ({
          title: `可行动 ${i}`,
          status: "ready",
        })),
        ...Array.from({ length: EACH }, (_, i) => ({ title: `收件 ${i}` })),
        ...Array.from({ length: EACH }, (_, i) => ({
          title: `完成 ${i}`,
          status: "done",
        })),
      ],
    });
    for (const p of parents)
      if (p.status === "ready") ids[Number(p.title.split(" ")[1])] = p.id;
    const subtasks = await call("batch_create_actions", {
      inputs: parents.flatMap((p) =>
        Array.from(
          { length: stepsOf(Number(p.title.split(" ")[1])) },
          (_, n) => ({
            title: `${p.title} 步骤 ${n + 1}`,
            parent_id: p.id,
            status: p.status === "done" ? "done" : "ready",
          }),
        ),
      ),
    });
    assert.equal(
      subtasks.length,
      3 *
        Array.from({ length: EACH }, (_, i) => stepsOf(i)).reduce(
          (a, b) => a + b,
        ),
    );
    const db = join(bridge.dataDir, "kelmora.db");
    const sql = (text) =>
      execFileSync("sqlite3", [db, text], { encoding: "utf8" });
    sql("UPDATE actions SET sort_order = id * 100;");
    // "完成 0" finished an hour ago, each later one an hour before the one before it.
    const first = parents.find((p) => p.title === "完成 0").id;
    sql(
      `UPDATE actions SET completed_at = datetime('now', '-' || (id - ${first} + 1) || ' hours') WHERE status = 'done' AND parent_id IS NULL;`,
    );
    await page.setViewportSize({ width: 1400, height: 900 });
  });

  test("the wheel scrolls far down and stays there, and each list reaches its last row", async () => {
    for (const [path, heading, first, last] of [
      ["/today", "今天", "可行动 0", `可行动 ${EACH - 1}`],
      ["/inbox", "收件箱", "收件 0", `收件 ${EACH - 1}`],
      ["/done", "已完成", "完成 0", `完成 ${EACH - 1}`],
    ]) {
      await page.goto(`${bridge.url}${path}`);
      await page.getByRole("heading", { name: heading, level: 1 }).waitFor();
      await row(first).waitFor();
      await row(`${first} 步骤 1`).waitFor();
      const box = await row(first).boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);

      // Each wheel turn draws new rows with their subtask lists; none of them moves the page.
      let reached = 0;
      for (let i = 0; i < 25; i++) {
        await page.mouse.wheel(0, 2000);
        await eventually(
          async () => (await scrollTop()).top > reached,
          `${path} scrolled past ${reached}`,
        );
        reached = (await scrollTop()).top;
      }
      assert.ok(reached > 25 * 1500, `${path} reached ${reached}`);
      await row(first).waitFor({ state: "detached" });
      assert.ok(
        (await scrollTop()).top >= reached,
        `${path} went back from ${reached}`,
      );

      // On to the end: the last row and its subtasks show, and the list stays at its end.
      await eventually(
        async () => {
          await page.mouse.wheel(0, 20000);
          const { top, max } = await scrollTop();
          return max - top < 2 && (await row(last).count()) === 1;
        },
        `${path} reached its end`,
        60_000,
      );
      await row(`${last} 步骤 2`).waitFor();
      assert.ok((await scrollTop()).top > 25 * 1500);
      assert.deepEqual(problems, []);
    }
  });

  // Today's first rows are drawn and measured before their subtasks come in; those the subtasks
  // push out of the window are taken at their new height, so that the list is as tall as on a
  // page that had the subtasks from the start. A row marked done leaves in the click's own frame,
  // with nothing else drawn in it: the row that comes into the margin below the view for it is
  // drawn in the frames after.
  test("Today is as tall as its rows, and a row marked done leaves without drawing the one that comes in", async () => {
    const frames = (n) =>
      page.evaluate(
        (n) =>
          new Promise((r) => {
            const step = (k) =>
              k === 0 ? r() : requestAnimationFrame(() => step(k - 1));
            step(n);
          }),
        n,
      );
    const listHeight = () =>
      page.evaluate(
        () =>
          [...document.querySelectorAll("main [data-virtual-list]")].find(
            (el) => !el.parentElement.closest("[data-virtual-list]"),
          ).style.height,
      );
    let held;
    const asked = new Promise((resolve) => (held = resolve));
    await page.route("**/invoke/list_all_subtasks", (route) => held(route));
    try {
      await page.goto(`${bridge.url}/today`);
      await row("可行动 0").waitFor();
      const read = await asked;
      await frames(3);
      await read.continue();
      await row("可行动 0 步骤 2").waitFor();
    } finally {
      await page.unrouteAll();
    }
    await frames(3);
    const late = await listHeight();
    // Back on Today within the page, its subtasks already read.
    const nav = page.getByRole("navigation", { name: "主导航" });
    await nav.getByRole("link", { name: /^收件箱/ }).click();
    await page.getByRole("heading", { name: "收件箱", level: 1 }).waitFor();
    await nav.getByRole("link", { name: /^今天/ }).click();
    await row("可行动 0 步骤 2").waitFor();
    await frames(3);
    // Rows not yet drawn are guessed (to within a pixel or so); none is taken as it was without
    // its subtasks (two of them: 92 px short).
    const fresh = await listHeight();
    assert.ok(
      Math.abs(parseFloat(late) - parseFloat(fresh)) < 46,
      `${late} against ${fresh}`,
    );

    // The drawn rows' titles (not their subtasks').
    const drawn = () =>
      page.evaluate(() =>
        [...document.querySelectorAll("main li[aria-label^='可行动 ']")]
          .map((el) => el.getAttribute("aria-label"))
          .filter((t) => !t.includes("步骤")),
      );
    for (let i = 0; i < 3; i++) {
      const title = `可行动 ${i}`;
      const before = await drawn();
      await page.evaluate(() => {
        window.__drawnInFrame = null;
        addEventListener(
          "click",
          () =>
            requestAnimationFrame(() => {
              window.__drawnInFrame = [
                ...document.querySelectorAll("main li[aria-label^='可行动 ']"),
              ]
                .map((el) => el.getAttribute("aria-label"))
                .filter((t) => !t.includes("步骤"));
            }),
          { capture: true, once: true },
        );
      });
      await row(title)
        .getByRole("checkbox", { name: `标记为完成：${title}`, exact: true })
        .click();
      await eventually(
        () => page.evaluate(() => window.__drawnInFrame),
        `${title}: the click's frame`,
      );
      assert.deepEqual(
        await page.evaluate(() => window.__drawnInFrame),
        before.filter((t) => t !== title),
        `${title}: the click's frame`,
      );
      await eventually(
        async () => (await drawn()).length === before.length,
        `${title}: the row that came in drawn`,
      );
      assert.equal((await call("get_action", { id: ids[i] })).status, "done");
    }
    assert.deepEqual(problems, []);
  });
});
