// A click on a row of a list opens the row drawn under the pointer, however many subtasks the
// row above it holds: a few drawn whole, or a long list windowed inside the page's list.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { before, describe, test } from "node:test";
import {
  eventually,
  listScroll,
  pageSession,
  scrollListBy,
} from "./harness.mjs";

// Subtasks of the row above the clicked one: on both sides of where a row's subtasks start to
// be windowed, and far beyond it.
const SIZES = [10, 30, 31, 50, 200];
const pad = (i) => String(i).padStart(4, "0");

describe("the row under the pointer", () => {
  let bridge;
  let call;
  let page;
  const problems = [];

  const row = (title) =>
    page.getByRole("listitem", { name: title, exact: true });
  const panel = () => page.getByRole("complementary", { name: "任务详情" });
  const sql = (text) =>
    execFileSync("sqlite3", [join(bridge.dataDir, "kelmora.db"), text], {
      encoding: "utf8",
    });

  pageSession(problems, (s) => ({ bridge, call, page } = s));
  before(async () => {
    // Per size: a parent with its subtasks, then the row to click; every group in the inbox.
    const parents = await call("batch_create_actions", {
      inputs: SIZES.flatMap((n) => [
        { title: `父 ${n}` },
        { title: `下 ${n}` },
      ]),
    });
    await call("batch_create_actions", {
      inputs: SIZES.flatMap((n) =>
        Array.from({ length: n }, (_, i) => ({
          title: `子 ${n}-${pad(i + 1)}`,
          parent_id: parents.find((p) => p.title === `父 ${n}`).id,
        })),
      ),
    });
    sql("UPDATE actions SET sort_order = id * 100;");
  });

  // In the page, on every frame from now on: for each of `titles` whose row is drawn in the view,
  // any other row that lies at the top edge of that row or at the middle of its title too. A
  // click there may reach either (which one is on top is the engine's choice), and a click may
  // come in any frame: the window's driver clicks as soon as it has scrolled, not once the rows
  // are still, as Playwright's does.
  const WATCH = (titles) => {
    window.__misses = [];
    const look = () => {
      for (const title of titles) {
        const item = [...document.querySelectorAll("main li")].find(
          (el) => el.getAttribute("aria-label") === title,
        );
        const text = item?.querySelector(`[title="${title}"]`);
        if (!text) continue;
        const box = text.getBoundingClientRect();
        for (const y of [
          item.getBoundingClientRect().top + 2,
          box.top + box.height / 2,
        ]) {
          if (y < 0 || y > innerHeight) continue;
          const other = document
            .elementsFromPoint(box.left + box.width / 2, y)
            .find(
              (el) =>
                el.localName === "li" && el !== item && !el.contains(item),
            );
          if (other)
            window.__misses.push(
              `${title}: ${other.getAttribute("aria-label")}`,
            );
        }
      }
      window.__watching = requestAnimationFrame(look);
    };
    look();
  };

  for (const [width, height] of [
    [1400, 900],
    [800, 600],
  ]) {
    test(`at ${width}x${height} a click opens the row clicked below 10 to 200 subtasks`, async () => {
      await page.setViewportSize({ width, height });
      await page.goto(`${bridge.url}/inbox`);
      await page.getByRole("heading", { name: "收件箱", level: 1 }).waitFor();
      await page.evaluate(
        WATCH,
        SIZES.map((n) => `下 ${n}`),
      );
      for (const n of SIZES) {
        // Scrolled down until the row is drawn, to learn where it lies in the list.
        await scrollListBy(page, "top");
        const bottom = await eventually(async () => {
          const found = await page.evaluate((title) => {
            const item = [...document.querySelectorAll("main li")].find(
              (el) => el.getAttribute("aria-label") === title,
            );
            return item ? item.getBoundingClientRect().bottom : null;
          }, `下 ${n}`);
          if (found !== null) return { found };
          await scrollListBy(page, 300);
          return null;
        }, `row 下 ${n} drawn`);
        const { top: from } = await listScroll(page);
        // Then back at the top and in one jump to the row at the bottom of the view, as a
        // scroll bar dragged or the window's driver bringing a row into view go: the rows
        // drawn anew around it are measured only a frame or so later.
        await scrollListBy(page, "top");
        if (n > 30)
          await row(`子 ${n}-${pad(n)}`).waitFor({ state: "detached" });
        await scrollListBy(page, from + bottom.found - height + 10);
        // Wherever it comes to lie in the view: where the jump left it, as the click brings it
        // in, then at the top, the middle and the bottom of the view.
        for (const place of [null, "start", "center", "end"]) {
          if (place)
            await row(`下 ${n}`).evaluate(
              (el, block) => el.scrollIntoView({ block }),
              place,
            );
          await row(`下 ${n}`).getByText(`下 ${n}`, { exact: true }).click();
          const title = panel().getByRole("button", { name: /^标题: / });
          await title.waitFor();
          assert.equal(
            await title.getAttribute("aria-label"),
            `标题: 下 ${n}`,
            `below ${n} subtasks (${place ?? "as the click brings it in"})`,
          );
          // Closed again: in a narrow window the panel lies over the list.
          await page.keyboard.press("Escape");
          await panel().waitFor({ state: "detached" });
        }
      }
      const misses = await page.evaluate(() => {
        cancelAnimationFrame(window.__watching);
        return window.__misses;
      });
      assert.deepEqual(
        [...new Set(misses)],
        [],
        "what a click on those rows would have reached",
      );
      assert.deepEqual(problems, []);
    });
  }
});
