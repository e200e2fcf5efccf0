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
});
