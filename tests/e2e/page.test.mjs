// The embedded page in headless chromium against the real backend behind kelmora-test-bridge.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { root, startBridge, startBrowser, watchedPage } from "./harness.mjs";

// A 1 x 1 PNG.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==",
  "base64",
);

describe("the page against the bridge", () => {
  let bridge;
  let browser;
  let page;
  const problems = [];

  before(async () => {
    bridge = await startBridge();
    browser = await startBrowser();
    page = await watchedPage(browser, problems);
    await page.goto(bridge.url + "/");
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
  });

  test("loads and shows the product name", async () => {
    await page.getByText("Kelmora", { exact: true }).waitFor();
    assert.equal(await page.title(), "Kelmora");
    assert.equal(await page.evaluate(() => window.__KELMORA__.platform), "linux");
    mkdirSync(join(root, "build/e2e"), { recursive: true });
    await page.screenshot({ path: join(root, "build/e2e/page.png") });
    assert.deepEqual(problems, []);
  });

  test("a command call returns its result, and a refused one its error text", async () => {
    const value = await page.evaluate(async () => {
      const k = window.__KELMORA__;
      await k.invoke("set_setting", { key: "e2e_key", value: "from the page" });
      return k.invoke("get_setting", { key: "e2e_key" });
    });
    assert.equal(value, "from the page");
    const error = await page.evaluate(() => window.__KELMORA__.invoke("get_setting", {}).catch((e) => e));
    assert.equal(
      error,
      "invalid args `key` for command `get_setting`: command get_setting missing required key key",
    );
  });

  test("an event emitted through the backend reaches the page's listener until it unlistens", async () => {
    const result = await page.evaluate(async () => {
      const k = window.__KELMORA__;
      const seen = [];
      let first;
      const arrived = new Promise((resolve) => (first = resolve));
      const handler = k.transformCallback((e) => {
        seen.push(e);
        first();
      });
      try {
        const eventId = await k.invoke("plugin:event|listen", { event: "e2e-ping", target: { kind: "Any" }, handler });
        await k.invoke("plugin:event|emit", { event: "e2e-ping", payload: { n: 7 } });
        await arrived;
        await k.invoke("plugin:event|unlisten", { event: "e2e-ping", eventId });
        await k.invoke("plugin:event|emit", { event: "e2e-ping", payload: { n: 8 } });
        // A second subscription proves the later emit went out; the ended one must not see it.
        const other = new Promise((resolve) => {
          const h = k.transformCallback(resolve);
          k.invoke("plugin:event|listen", { event: "e2e-pong", target: { kind: "Any" }, handler: h })
            .then(() => k.invoke("plugin:event|emit", { event: "e2e-pong", payload: null }));
        });
        await other;
        return { seen };
      } catch (e) {
        return { failed: String(e) };
      }
    });
    assert.equal(result.failed, undefined, result.failed);
    assert.equal(result.seen.length, 1);
    assert.equal(result.seen[0].event, "e2e-ping");
    assert.deepEqual(result.seen[0].payload, { n: 7 });
  });

  test("local files show only from under the data directory", async () => {
    const inside = join(bridge.dataDir, "images", "e2e.png");
    mkdirSync(join(bridge.dataDir, "images"), { recursive: true });
    writeFileSync(inside, PNG);
    const elsewhere = mkdtempSync(join(tmpdir(), "kelmora-e2e-outside-"));
    const outside = join(elsewhere, "e2e.png");
    writeFileSync(outside, PNG);
    try {
      const load = (path) =>
        page.evaluate(
          (src) =>
            new Promise((resolve) => {
              const img = new Image();
              img.onload = () => resolve(img.naturalWidth);
              img.onerror = () => resolve("refused");
              img.src = window.__KELMORA__.convertFileSrc(src);
            }),
          path,
        );
      assert.equal(await load(inside), 1);
      assert.equal(await load(outside), "refused");
    } finally {
      rmSync(elsewhere, { recursive: true, force: true });
    }
  });

  test("an inline script without the recorded hash does not run", async () => {
    const ran = await page.evaluate(async () => {
      const s = document.createElement("script");
      s.textContent = "window.__inlineRan = true;";
      document.head.appendChild(s);
      await new Promise((r) => setTimeout(r, 50));
      return window.__inlineRan === true;
    });
    assert.equal(ran, false);
  });

  // WebKitGTK carries each message of a MessageChannel through its network process: React's
  // scheduler, which would post one for each render it runs, takes the page's own tasks instead.
  test("the page renders without posting through a MessageChannel", async () => {
    const own = await watchedPage(browser, problems);
    try {
      await own.addInitScript(() => {
        window.__portMessages = 0;
        const post = MessagePort.prototype.postMessage;
        MessagePort.prototype.postMessage = function (...args) {
          window.__portMessages += 1;
          return post.apply(this, args);
        };
      });
      await own.goto(bridge.url + "/inbox");
      await own.getByRole("heading", { name: "收件箱", level: 1 }).waitFor();
      const nav = own.getByRole("navigation", { name: "主导航" });
      for (const [link, heading] of [
        [/^今天/, "今天"],
        [/^项目(?!集)/, "项目"],
        [/^收件箱/, "收件箱"],
      ]) {
        await nav.getByRole("link", { name: link }).click();
        await own.getByRole("heading", { name: heading, level: 1 }).waitFor();
      }
      // A render scheduled by a plain change (not a click's): typed into quick capture.
      await own.keyboard.press("Control+n");
      const capture = own.getByRole("dialog", { name: "快速记录" });
      await capture.getByRole("textbox").first().fill("一条想法");
      await own.keyboard.press("Escape");
      await capture.waitFor({ state: "detached" });
      assert.equal(await own.evaluate(() => window.__portMessages), 0);
    } finally {
      await own.close();
    }
  });

  // The first popover of a session would pay for the engine's first run of the floating parts'
  // code: once the start's pages have loaded, one opens unseen and goes again.
  test("after the start a popover opens unseen and goes, the focus left where it was", async () => {
    problems.length = 0;
    const own = await watchedPage(browser, problems);
    try {
      await own.addInitScript(() => {
        const seen = (window.__floating = []);
        window.__focusMoves = 0;
        addEventListener("focusin", () => (window.__focusMoves += 1), true);
        new MutationObserver((changes) => {
          for (const c of changes) {
            for (const n of c.addedNodes) {
              if (!(n instanceof Element) || !n.matches("[data-radix-popper-content-wrapper]")) continue;
              const content = n.firstElementChild;
              seen.push({
                node: n,
                visibility: getComputedStyle(content).visibility,
                ariaHidden: content.closest("[aria-hidden='true']") !== null,
                gone: false,
              });
            }
            for (const n of c.removedNodes) for (const f of seen) if (f.node === n) f.gone = true;
          }
        }).observe(document, { childList: true, subtree: true });
      });
      await own.goto(bridge.url + "/inbox");
      await own.getByRole("heading", { name: "收件箱", level: 1 }).waitFor();
      const info = own.getByRole("button", { name: /^页面说明/ });
      await info.focus();
      const moves = await own.evaluate(() => window.__focusMoves);
      await own.waitForFunction(() => window.__floating.length > 0 && window.__floating.every((f) => f.gone));
      const seen = await own.evaluate(() => window.__floating.map(({ visibility, ariaHidden }) => ({ visibility, ariaHidden })));
      assert.deepEqual(seen, [{ visibility: "hidden", ariaHidden: true }]);
      assert.equal(await own.evaluate(() => window.__focusMoves), moves);
      assert.ok(await info.evaluate((el) => el === document.activeElement), "the focus stays on the button");
      assert.equal(await own.locator("[data-radix-focus-guard]").count(), 0);
      // The user's own first popover opens beside its button with the focus, and gives it back.
      await own.keyboard.press("Enter");
      const explanation = own.getByRole("dialog", { name: "页面说明" });
      await explanation.getByText("作用", { exact: true }).waitFor();
      await own.waitForFunction(() => document.activeElement?.closest("[role='dialog']") !== null);
      await own.keyboard.press("Escape");
      await explanation.waitFor({ state: "detached" });
      assert.ok(await info.evaluate((el) => el === document.activeElement), "the focus back on its button");
      assert.deepEqual(problems, []);
    } finally {
      await own.close();
    }
  });

  test("a reload on a client route gets the document again", async () => {
    problems.length = 0;
    await page.goto(bridge.url + "/projects");
    await page.getByRole("heading", { name: "项目", level: 1 }).waitFor();
    assert.equal(new URL(page.url()).pathname, "/projects");
    // The blocked inline script of the test before reported a violation; this page has none.
    assert.deepEqual(problems, []);
  });
});
