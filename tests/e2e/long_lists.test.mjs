// The page over a database of a long-used install: 10,000 actions made through the bridge's batch
// command, drawn a window at a time. Rows show, change status, drag (also while the list scrolls)
// and keep the focus; the reminder log reads pages until its list overflows.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { before, describe, test } from "node:test";
import { dragTo, eventually, pageSession, root, scrollListBy } from "./harness.mjs";
import { rowOf } from "./page_parts.mjs";

const shots = join(root, "build/e2e");
const READY = 3000;
const INBOX = 2000;
const DONE = 5000;

describe("long lists", () => {
  let bridge;
  let browser;
  let page;
  const problems = [];
  let call;
  let sql;
  const ids = { ready: [], inbox: [], done: [] };

  const row = (title) => rowOf(page, title);
  const scrollBy = (dy) => scrollListBy(page, dy);
  const drawnRows = () => page.locator("main li[aria-label]").count();
  const inboxOrder = async () =>
    (await call("list_actions", { filter: null }))
      .filter((a) => a.status === "inbox" && a.parent_id === null)
      .sort((a, b) => a.sort_order - b.sort_order || a.id - b.id)
      .map((a) => a.title);
  async function visit(path, heading) {
    await page.goto(`${bridge.url}${path}`);
    await page.getByRole("heading", { name: heading, level: 1 }).waitFor();
  }

  pageSession(problems, (s) => ({ bridge, call, browser, page } = s));
  before(async () => {
    mkdirSync(shots, { recursive: true });
    sql = (text) =>
      execFileSync("sqlite3", [join(bridge.dataDir, "kelmora.db"), text], {
        encoding: "utf8",
      });
    const projects = [];
    for (const name of ["项目甲", "项目乙", "项目丙"])
      projects.push((await call("create_project", { input: { name } })).id);
    const inputs = [
      ...Array.from({ length: READY }, (_, i) => ({
        title: `可行动 ${i}`,
        status: "ready",
        project_id: i % 4 === 3 ? null : projects[i % 4],
      })),
      ...Array.from({ length: INBOX }, (_, i) => ({ title: `收件 ${i}` })),
      ...Array.from({ length: DONE }, (_, i) => ({
        title: `完成 ${i}`,
        status: "done",
      })),
    ];
    const made = await call("batch_create_actions", { inputs });
    assert.equal(made.length, READY + INBOX + DONE);
    for (const a of made)
      ids[
        a.status === "ready" ? "ready" : a.status === "done" ? "done" : "inbox"
      ].push(a.id);
    // Every row in its own place, as the page shows them.
    sql("UPDATE actions SET sort_order = id * 100;");
    // "完成 0" finished an hour ago, each later one an hour before the one before it.
    sql(
      `UPDATE actions SET status = 'done', completed_at = datetime('now', '-' || (id - ${ids.done[0]} + 1) || ' hours') WHERE id >= ${ids.done[0]};`,
    );
    // One drawn row with a progress entry of three hours ago, for its badge.
    const entry = await call("create_progress", {
      actionId: ids.ready[10],
      input: { content: "第一步" },
    });
    sql(
      `UPDATE action_progress SET created_at = datetime('now', '-3 hours') WHERE id = ${entry.id};`,
    );
    await page.setViewportSize({ width: 1400, height: 900 });
  });

  test("Today, Inbox and Done show their first rows and draw only a window of them", async () => {
    // Today's groups come in the projects' order; Inbox and Done in their own.
    for (const [path, heading, first, text] of [
      ["/today", "今天", "可行动 2", `可行动 (${READY})`],
      ["/inbox", "收件箱", "收件 0", `${INBOX} 项待处理`],
      ["/done", "已完成", "完成 0", `共 ${DONE} 项已完成`],
    ]) {
      await visit(path, heading);
      await row(first).waitFor();
      await page.getByText(text).waitFor();
      const drawn = await drawnRows();
      assert.ok(drawn > 5 && drawn < 150, `${path} draws ${drawn} rows`);
      assert.deepEqual(problems, []);
    }

    // The drawn rows' progress badges read their entries in batched calls, none row by row.
    const asked = { batched: [], single: [] };
    const onRequest = (r) => {
      const command = decodeURIComponent(r.url()).split("/invoke/")[1];
      if (command === "get_latest_progress_batch")
        asked.batched.push(...r.postDataJSON().actionIds);
      if (command === "get_latest_progress")
        asked.single.push(r.postDataJSON().actionId);
    };
    page.on("request", onRequest);
    try {
      await visit("/today", "今天");
      await row("可行动 10").getByText("3小时前更新").waitFor();
      const labels = await page
        .locator("main li[aria-label]")
        .evaluateAll((els) => els.map((e) => e.getAttribute("aria-label")));
      const drawnIds = labels
        .map((label) => /^可行动 (\d+)$/.exec(label))
        .filter(Boolean)
        .map((m) => ids.ready[Number(m[1])]);
      assert.ok(drawnIds.length > 5, `${drawnIds.length} rows drawn`);
      await eventually(
        () => drawnIds.every((id) => asked.batched.includes(id)),
        "every drawn row asked in a batch",
      );
      assert.deepEqual(asked.single, []);
      assert.equal(
        new Set(asked.batched).size,
        asked.batched.length,
        "no row asked twice",
      );
    } finally {
      page.off("request", onRequest);
    }
    for (const [w, h] of [
      [800, 600],
      [1400, 900],
    ]) {
      await page.setViewportSize({ width: w, height: h });
      for (const [path, heading] of [
        ["/today", "今天"],
        ["/inbox", "收件箱"],
        ["/done", "已完成"],
      ]) {
        await visit(path, heading);
        await page.getByRole("listitem").first().waitFor();
        await page.screenshot({
          path: join(shots, `long_${path.slice(1)}_${w}x${h}.png`),
        });
      }
    }
    await page.setViewportSize({ width: 1400, height: 900 });
  });

  test("the row circle and the row menu change a status", async () => {
    await visit("/today", "今天");
    await row("可行动 2").getByRole("button", { name: "标记为完成" }).click();
    await row("可行动 2").waitFor({ state: "detached" });
    assert.equal(
      (await call("get_action", { id: ids.ready[2] })).status,
      "done",
    );
    await page.getByText(`可行动 (${READY - 1})`).waitFor();

    await row("可行动 6").getByRole("button", { name: "更多操作" }).click();
    await page.getByRole("menuitem", { name: "开始执行", exact: true }).click();
    await eventually(
      async () =>
        (await call("get_action", { id: ids.ready[6] })).status === "doing",
      "doing",
    );
    await row("可行动 6").getByRole("img", { name: "执行中" }).waitFor();
    assert.deepEqual(problems, []);
  });

  test("a drag lands where it was dropped, also while the list scrolls, and survives a reload", async () => {
    const sent = [];
    page.on(
      "request",
      (r) => r.url().includes("/invoke/reorder_actions") && sent.push(r.url()),
    );
    await visit("/inbox", "收件箱");
    await row("收件 5").waitFor();

    // A drop beside every row changes nothing and sends nothing.
    const before = await inboxOrder();
    const from = await row("收件 1").boundingBox();
    await page.mouse.move(from.x + 40, from.y + from.height / 2);
    await page.mouse.down();
    await page.mouse.move(from.x + 40, from.y + from.height / 2 + 12, {
      steps: 3,
    });
    await page.mouse.move(from.x + from.width + 200, from.y + 200, {
      steps: 12,
    });
    await page.mouse.up();
    await row("收件 1").waitFor();
    assert.deepEqual(sent, []);
    assert.deepEqual(await inboxOrder(), before);

    // Onto a row on screen.
    await dragTo(page, row("收件 0"), row("收件 4"), "收件 4");
    await eventually(
      async () =>
        (await inboxOrder()).slice(0, 5).join() ===
        "收件 1,收件 2,收件 3,收件 4,收件 0",
      "the drop",
    );

    // Held at the list's bottom edge, the list scrolls; the drop lands on a row that was off screen.
    const grip = await row("收件 2").boundingBox();
    await page.mouse.move(grip.x + 40, grip.y + grip.height / 2);
    await page.mouse.down();
    await page.mouse.move(grip.x + 40, grip.y + grip.height / 2 + 12, {
      steps: 3,
    });
    await page.mouse.move(grip.x + 40, 895, { steps: 12 });
    await eventually(
      async () => (await scrollBy(0)) > 1500,
      "the list to scroll while dragging",
      20_000,
    );
    await page.mouse.move(grip.x + 40, 450, { steps: 12 });
    // The row it would land on, as a screen reader hears it, once the list has stopped scrolling
    // and the page has caught up with the pointer: the same place and words over a few reads.
    let seen = "";
    let steady = 0;
    const said = await eventually(
      async () => {
        const words = await page.evaluate(() =>
          [...document.querySelectorAll("[id^=DndLiveRegion]")]
            .map((e) => e.textContent)
            .find((t) => t.startsWith("「收件 2」移到了")),
        );
        const now = `${await scrollBy(0)} ${words}`;
        steady = words && now === seen ? steady + 1 : 0;
        seen = now;
        return steady >= 3 && words;
      },
      "the announcement of the row under the pointer",
    );
    const target = /移到了「(收件 \d+)」的位置/.exec(said)?.[1];
    assert.ok(
      target && Number(target.split(" ")[1]) > 30,
      `dropped onto ${said}`,
    );
    await page.mouse.up();
    const expectAfter = (order) =>
      order[order.indexOf(target) + 1] === "收件 2";
    await eventually(
      async () => expectAfter(await inboxOrder()),
      `收件 2 right after ${target}`,
    );

    await page.reload();
    await row("收件 1").waitFor();
    const shown = await page
      .getByRole("list", { name: "收件箱" })
      .getByRole("listitem")
      .evaluateAll((els) => els.map((e) => e.getAttribute("aria-label")));
    assert.deepEqual(shown.slice(0, 4), (await inboxOrder()).slice(0, 4));
    assert.deepEqual(shown.slice(0, 4), [
      "收件 1",
      "收件 3",
      "收件 4",
      "收件 0",
    ]);
    assert.deepEqual(problems, []);
  });

  test("scrolling to the end of Done shows its oldest action", async () => {
    await visit("/done", "已完成");
    await row("完成 0").waitFor();
    const oldest = `完成 ${DONE - 1}`;
    await eventually(
      async () => {
        await scrollBy("end");
        return (await row(oldest).count()) > 0;
      },
      "the oldest done action",
      30_000,
    );
    await row(oldest).scrollIntoViewIfNeeded();
    assert.ok(await row(oldest).isVisible());
    // The heading of its period is the last one.
    await page
      .getByRole("region", { name: "更早" })
      .getByRole("listitem", { name: oldest })
      .waitFor();
    await page.screenshot({ path: join(shots, "long_done_end.png") });
  });

  test("a focused row that scrolls out and back keeps the focus", async () => {
    await visit("/inbox", "收件箱");
    const handle = row("收件 3").locator(":scope > div").first();
    await handle.focus();
    const focused = () =>
      page.evaluate(
        () =>
          document.activeElement
            ?.closest("li[aria-label]")
            ?.getAttribute("aria-label") ?? null,
      );
    assert.equal(await focused(), "收件 3");
    for (let i = 0; i < 10; i++) await scrollBy(600);
    assert.ok(
      (await row("收件 3").boundingBox()).y < -3000,
      "scrolled far away",
    );
    assert.ok((await drawnRows()) < 150);
    assert.equal(await focused(), "收件 3");
    await scrollBy("top");
    await row("收件 3").waitFor();
    assert.equal(await focused(), "收件 3");
  });

  test("the reminder log reads further pages until its list overflows, and the rest on a scroll", async () => {
    const action = ids.inbox[10];
    const values = Array.from(
      { length: 45 },
      (_, i) =>
        `(${action}, '提醒 ${i}', datetime('now', 'localtime', '-${i} minutes'))`,
    ).join(",");
    sql(
      `INSERT INTO reminder_logs (action_id, action_title, triggered_at) VALUES ${values};`,
    );
    await page.setViewportSize({ width: 1400, height: 1300 });
    await visit("/reminder-logs", "提醒记录");
    await page.getByText("共 45 条记录").waitFor();
    // The first page (20) fits this window: more pages come without a scroll.
    const entry = (t) => page.getByRole("button").getByText(t, { exact: true });
    await entry("提醒 30").waitFor();
    await scrollBy("end");
    await entry("提醒 44").waitFor();
    await page.setViewportSize({ width: 1400, height: 900 });
    assert.deepEqual(problems, []);
  });
});
