// What the page itself keeps over a day of use, apart from the web engine: the day's cycles
// (bench/day.mjs) driven in headless chromium against the test bridge on 10,000 actions, and
// after each block of cycles a full collection, then the elements still alive (shown or not),
// the event listeners and the script heap. For one build or for two side by side (a build before
// a change first, each with its own bridge and browser). Needs the target `kelmora-test-bridge`.
//
//   node bench/page_heap.mjs --build build [--before build-before] [--cycles 150] [--warmup 20]
//
// A page that keeps nothing per cycle ends with as many elements and listeners as after the
// warm-up; its script heap still rises a little with what the browser keeps of its own (compiled
// code, the driver's record of the requests, the timeline of frames).
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { noisePng } from "./noise_png.mjs";
import { runWorker } from "./worker.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const { values: opt } = parseArgs({
  options: {
    build: { type: "string", default: "build" },
    before: { type: "string" },
    cycles: { type: "string", default: "150" },
    warmup: { type: "string", default: "20" },
    worker: { type: "boolean", default: false },
  },
});

async function measure() {
  process.env.KELMORA_BRIDGE = join(resolve(root, opt.build), "tests/bridge/kelmora-test-bridge");
  const { startBridge, startBrowser, watchedPage } = await import("../tests/e2e/harness.mjs");
  const { makeBigDatabase } = await import("../tests/e2e/window/big_database.mjs");
  const bridge = await startBridge({ prepare: (home) => makeBigDatabase(home, 10_000) });
  const browser = await startBrowser();
  const problems = [];
  const out = { samples: [], failed: [] };
  try {
    const page = await watchedPage(browser, problems);
    const cdp = await browser.context.newCDPSession(page);
    const sample = async (c) => {
      await cdp.send("HeapProfiler.collectGarbage");
      const heap = await cdp.send("Runtime.getHeapUsage");
      const dom = await cdp.send("Memory.getDOMCounters");
      out.samples.push({ c, heap: heap.usedSize, nodes: dom.nodes, listeners: dom.jsEventListeners });
    };
    const png = noisePng(640, 400, 7).toString("base64");
    await page.goto(`${bridge.url}/inbox`);
    const nav = async (name, path) => {
      await page
        .getByRole("navigation", { name: "主导航" })
        .getByRole("link", { name: new RegExp(`^${name}(\\s|\\d|$)`) })
        .click();
      await page.waitForURL((u) => u.pathname === path);
    };
    const panel = page.getByRole("complementary", { name: "任务详情" });
    const cycle = async (c) => {
      await nav("今天", "/today");
      await nav("项目", "/projects");
      await nav("已完成", "/done");
      await nav("收件箱", "/inbox");
      const row = page.getByRole("listitem", { name: /^想法 \d+/ }).nth(c % 5);
      const title = /想法 \d+/.exec(await row.getAttribute("aria-label"))[0];
      await row.getByText(title, { exact: true }).click();
      await panel.getByRole("button", { name: `标题: ${title}` }).waitFor();
      const composer = panel.getByRole("group", { name: "添加进度" });
      const text = composer.getByRole("textbox", { name: "进度内容" });
      const note = `第 ${c} 次的进度`;
      await text.fill(note);
      if (c % 4 === 0) {
        // A pasted image, as the clipboard hands it to the page.
        await text.evaluate((el, b64) => {
          const bytes = Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0));
          const data = new DataTransfer();
          data.items.add(new File([bytes], "image.png", { type: "image/png" }));
          el.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
        }, png);
        await composer.getByRole("button", { name: "移除图片" }).waitFor();
      }
      await composer.getByRole("button", { name: "添加更新" }).click();
      await panel.getByRole("button", { name: note }).waitFor();
      await panel.getByRole("button", { name: /^关闭/ }).click();
      await panel.waitFor({ state: "detached" });
    };
    const cycles = Number(opt.cycles);
    const warmup = Number(opt.warmup);
    for (let c = 0; c < cycles; c++) {
      try {
        await cycle(c);
      } catch (e) {
        out.failed.push(`${c}: ${String(e.message ?? e).split("\n")[0]}`);
        await page.goto(`${bridge.url}/inbox`).catch(() => {});
      }
      if (c + 1 === warmup || (c + 1 > warmup && (c + 1 - warmup) % 25 === 0) || c + 1 === cycles) await sample(c + 1);
    }
    out.problems = problems;
  } finally {
    await browser.close();
    await bridge.stop();
  }
  return out;
}

if (opt.worker) {
  console.log(JSON.stringify(await measure()));
  process.exit(0);
}

const programs = [...(opt.before ? [["before", opt.before]] : []), ["after", opt.build]];
const lines = [];
for (const [name, dir] of programs) {
  console.log(`${name} (${resolve(root, dir)}): ${opt.cycles} cycles`);
  const { samples, failed, problems } = await runWorker(fileURLToPath(import.meta.url), [
    "--build",
    dir,
    "--cycles",
    opt.cycles,
    "--warmup",
    opt.warmup,
  ]);
  const first = samples[0];
  const last = samples.at(-1);
  const per100 = (key, unit = 1) => (((last[key] - first[key]) / unit) * 100) / (last.c - first.c);
  lines.push(`\n${name}: ${samples.length} samples, ${failed.length} failed cycles`);
  lines.push(`  elements alive after cycle ${first.c}: ${first.nodes}; after ${last.c}: ${last.nodes} (${per100("nodes").toFixed(1)} per 100 cycles)`);
  lines.push(`  event listeners: ${first.listeners} → ${last.listeners}`);
  lines.push(`  script heap: ${(first.heap / 2 ** 20).toFixed(1)} → ${(last.heap / 2 ** 20).toFixed(1)} MiB (${per100("heap", 2 ** 20).toFixed(2)} MiB per 100 cycles)`);
  lines.push(`  elements by sample: ${samples.map((s) => s.nodes).join(" ")}`);
  for (const f of failed.slice(0, 5)) lines.push(`  failed cycle ${f}`);
  if (problems?.length) lines.push(`  page problems: ${problems.slice(0, 5).join("; ")}`);
}
console.log(lines.join("\n"));
