// Starts kelmora-test-bridge on an empty data directory and Debian's chromium against it.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { after, before, beforeEach } from "node:test";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

export const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

const bridgePath = process.env.KELMORA_BRIDGE ?? join(root, "build/tests/bridge/kelmora-test-bridge");
const chromiumPath = process.env.KELMORA_CHROMIUM ?? "/usr/bin/chromium";

const chromiumFlags = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

// The bridge's first line names its address; anything else before it is a failed start. `env`
// adds variables (a dialog answer, an update endpoint); `prepare(dataHome)` may fill the data
// directory (XDG_DATA_HOME) before the bridge starts.
export async function startBridge({ env = {}, prepare = null } = {}) {
  const xdgDataHome = mkdtempSync(join(tmpdir(), "kelmora-e2e-data-"));
  if (prepare) await prepare(xdgDataHome);
  const child = spawn(bridgePath, [], {
    env: { ...process.env, ...env, XDG_DATA_HOME: xdgDataHome },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const url = await new Promise((resolveUrl, reject) => {
    const timer = setTimeout(() => reject(new Error("the bridge did not start within 20 s")), 20_000);
    child.once("error", reject);
    child.once("exit", (code) => reject(new Error(`the bridge exited with ${code} before listening`)));
    createInterface({ input: child.stdout }).once("line", (line) => {
      clearTimeout(timer);
      const match = /^listening on (http:\/\/127\.0\.0\.1:\d+)$/.exec(line);
      if (match) resolveUrl(match[1]);
      else reject(new Error(`unexpected first line from the bridge: ${line}`));
    });
  });
  return {
    url,
    dataDir: join(xdgDataHome, "com.kelmora.app"),
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((r) => child.once("exit", r));
        child.kill("SIGTERM");
        await exited;
      }
      rmSync(xdgDataHome, { recursive: true, force: true });
    },
  };
}

// A headless chromium with a profile of its own, removed on close; `timezoneId` ("Asia/Shanghai")
// sets the page's time zone.
export async function startBrowser({ timezoneId } = {}) {
  const profile = mkdtempSync(join(tmpdir(), "kelmora-e2e-profile-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args: chromiumFlags,
    viewport: { width: 1200, height: 800 },
    ...(timezoneId ? { timezoneId } : {}),
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The update check two seconds after start fails in the bridge, which offers updates only when
// a test points it at a manifest; the page logs that failure by design.
function failedUpdateCheck(m) {
  return (
    m.text().startsWith("[VersionCheck] 检查更新失败:") ||
    /\/invoke\/plugin%3Aupdater%7Ccheck$/i.test(m.location().url ?? "")
  );
}

// A new page of the browser whose uncaught errors and console errors are collected in `problems`.
export async function watchedPage(browser, problems) {
  const page = await browser.context.newPage();
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  page.on(
    "console",
    (m) => m.type() === "error" && !failedUpdateCheck(m) && problems.push(`console: ${m.text()}`),
  );
  return page;
}

// The bridge's command route and its record of side effects. `call` rejects with the command's
// error text.
export function bridgeClient(url) {
  return {
    async call(command, args = {}) {
      const res = await fetch(`${url}/invoke/${encodeURIComponent(command)}`, {
        method: "POST",
        body: JSON.stringify(args),
      });
      const body = await res.json();
      if (res.status !== 200) throw new Error(`${command}: ${body}`);
      return body;
    },
    async recorded() {
      return (await fetch(`${url}/__bridge/recorded`)).json();
    },
  };
}

// Calls a backend command through the bridge: the result, or an Error with the command's error text.
export function bridgeCaller(bridge) {
  const client = bridgeClient(bridge.url);
  return (command, args = {}) => client.call(command, args);
}

// The bridge, a browser and one watched page for the tests of a `describe`: started before
// them, stopped after them, the problems emptied before each. `assign` receives
// {bridge, call, browser, page} once they run; `prepare` is the bridge's (see startBridge).
export function pageSession(problems, assign, { prepare = null } = {}) {
  const s = {};
  before(async () => {
    s.bridge = await startBridge({ prepare });
    s.call = bridgeCaller(s.bridge);
    s.browser = await startBrowser();
    s.page = await watchedPage(s.browser, problems);
    assign(s);
  });
  after(async () => {
    await s.browser?.close();
    await s.bridge?.stop();
  });
  beforeEach(() => {
    problems.length = 0;
  });
}

// The page's list scroller (the nearest scrolling ancestor of its windowed list), moved by `dy`
// pixels or to "top" or "end": where it is then, how far it can go, and how tall it shows.
function moveListScroller(page, dy) {
  return page
    .locator("main [data-virtual-list]")
    .first()
    .evaluate((el, d) => {
      let s = el.parentElement;
      while (s && !/(auto|scroll)/.test(getComputedStyle(s).overflowY)) s = s.parentElement;
      if (d !== 0) s.scrollTop = d === "end" ? s.scrollHeight : d === "top" ? 0 : s.scrollTop + d;
      return { top: s.scrollTop, max: s.scrollHeight - s.clientHeight, height: s.clientHeight };
    }, dy);
}

// Where the page's list scroller is, how far it can go, and how tall it shows.
export const listScroll = (page) => moveListScroller(page, 0);

// Scrolls the page's list scroller by `dy` pixels, or to "top" or "end"; answers where it is.
export const scrollListBy = async (page, dy) => (await moveListScroller(page, dy)).top;

// Polls `check` until it answers something truthy (which it returns), failing after `ms`.
export async function eventually(check, what, ms = 10_000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const last = await check();
    if (last) return last;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

// Waits until a drag's live region says `text` (what a screen reader hears of the drag).
export function dragAnnounced(page, text, timeout = 30_000) {
  return page.waitForFunction(
    (t) => [...document.querySelectorAll("[id^=DndLiveRegion]")].some((e) => e.textContent.includes(t)),
    text,
    { timeout },
  );
}

// A pointer drag in small steps, as a hand makes it (the page's drags start after 8 pixels),
// let go once the page says the drag is over the row named `overLabel`: the page measures its
// rows after the drag has started and reads the last move in a later task, so a loaded machine
// would see a button let go at once land where the pointer was before.
export async function dragTo(page, from, to, overLabel) {
  const a = await from.boundingBox();
  const b = await to.boundingBox();
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2 + 10, { steps: 3 });
  await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2, { steps: 12 });
  await dragAnnounced(page, `移到了「${overLabel}」的位置`);
  await page.mouse.up();
  await dropSettled(page);
}

// After a drop the drag library stops every click at the document for a moment (50 ms, far
// longer on a loaded machine), so that the drop itself clicks nothing; a test's next click would
// be lost. Waits until a click reaches an element again.
function dropSettled(page) {
  return page.waitForFunction(() => {
    const probe = document.createElement("div");
    let reached = false;
    probe.addEventListener("click", () => (reached = true));
    document.documentElement.append(probe);
    probe.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    probe.remove();
    return reached;
  });
}
