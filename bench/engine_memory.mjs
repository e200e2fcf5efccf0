// What the web engine keeps over the day's cycles in the real window, apart from garbage not yet
// collected: the program is started on 10,000 actions without the web driver, with WebKit's
// remote inspector on a port of 127.0.0.1 only, which drives the cycles in the page and forces a
// full collection of the script heap every `--every` cycles; after each collection and 1.5 s of
// rest (the engine's allocator gives back its free pages meanwhile), the web process's anonymous
// memory (its heaps), its resident memory and its share (PSS).
//
//   node --experimental-websocket bench/engine_memory.mjs --build build [--cycles 300]
//        [--every 25] [--warmup 50] [--parts nav,panel,note] [--screens /today,/projects,/done]
//        [--replace]
//
// The parts of a cycle (bench/day.mjs has the same cycle driven by the web driver): `nav` the four
// screen switches (今天, 项目, 已完成, 收件箱, through the page's router: the inspector has no
// pointer), `panel` one of the inbox's first rows opened in the detail panel and closed, `note` a
// progress note set in the panel's field and added. Each set of parts in a start of its own, as
// bench/engine_memory.sh runs them. `--screens` the screens `nav` goes through before the inbox
// (the inbox alone: a new history entry without a new screen); `--replace` replaces the history
// entry instead of adding one.
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { memoryOf, mib, processes, slope } from "./processes.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const { values: opt } = parseArgs({
  options: {
    build: { type: "string", default: "build-release" },
    cycles: { type: "string", default: "300" },
    every: { type: "string", default: "25" },
    warmup: { type: "string", default: "50" },
    parts: { type: "string", default: "nav,panel,note" },
    screens: { type: "string", default: "/today,/projects,/done" },
    replace: { type: "boolean", default: false },
  },
});
const parts = opt.parts.split(",");
if (parts.includes("note") && !parts.includes("panel")) throw new Error("a note needs the panel: --parts panel,note");
if (typeof WebSocket !== "function") throw new Error("run with node --experimental-websocket");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The inspector's page target: commands go to it wrapped in Target.sendMessageToTarget, answers
// come back in Target.dispatchMessageFromTarget.
async function connect(port) {
  let url = null;
  for (let i = 0; i < 120 && !url; i++) {
    await sleep(500);
    const listing = await fetch(`http://127.0.0.1:${port}/`).then((r) => r.text(), () => "");
    const m = /socket\/(\d+)\/(\d+)\/WebPage/.exec(listing);
    if (m) url = `ws://127.0.0.1:${port}/socket/${m[1]}/${m[2]}/WebPage`;
  }
  if (!url) throw new Error("the program's page never showed up in the inspector");
  const ws = new WebSocket(url);
  let target = null;
  let next = 1;
  const waiting = new Map();
  ws.onmessage = (ev) => {
    const msg = JSON.parse(ev.data);
    if (msg.method === "Target.targetCreated" && msg.params.targetInfo.type === "page") target = msg.params.targetInfo.targetId;
    if (msg.method !== "Target.dispatchMessageFromTarget") return;
    const inner = JSON.parse(msg.params.message);
    waiting.get(inner.id)?.(inner);
    waiting.delete(inner.id);
  };
  await new Promise((done, fail) => ((ws.onopen = done), (ws.onerror = fail)));
  for (let i = 0; i < 100 && !target; i++) await sleep(100);
  if (!target) throw new Error("no page target");
  const send = (method, params = {}) =>
    new Promise((done) => {
      const id = next++;
      waiting.set(id, done);
      const message = JSON.stringify({ id, method, params });
      ws.send(JSON.stringify({ id: next++, method: "Target.sendMessageToTarget", params: { targetId: target, message } }));
    });
  // Evaluates `expression` in the page and waits for the promise it gives; what it made for the
  // inspector is let go at once, so that nothing of a cycle stays alive through it.
  const evaluate = async (expression) => {
    const r = await send("Runtime.evaluate", { expression, objectGroup: "cycle" });
    let answer = r;
    if (!r.error && !r.result.wasThrown && r.result.result.className === "Promise")
      answer = await send("Runtime.awaitPromise", { promiseObjectId: r.result.result.objectId, returnByValue: true });
    await send("Runtime.releaseObjectGroup", { objectGroup: "cycle" });
    if (answer.error || answer.result.wasThrown) throw new Error(JSON.stringify(answer.error ?? answer.result.result).slice(0, 400));
    return answer.result.result.value;
  };
  return { ws, send, evaluate };
}

// One cycle, in the page: what the user does, found by the names the screens show.
const CYCLE = `(async (c, parts) => {
  const until = async (fn, what) => {
    for (let i = 0; i < 800; i++) {
      const v = fn();
      if (v) return v;
      await new Promise((r) => setTimeout(r, 25));
    }
    throw new Error("timed out waiting for " + what);
  };
  const named = (root, sel, re) => [...root.querySelectorAll(sel)].find((e) => re.test((e.getAttribute("aria-label") ?? e.textContent).trim()));
  const nav = async (path) => {
    history.${opt.replace ? "replaceState" : "pushState"}(null, "", path);
    dispatchEvent(new PopStateEvent("popstate"));
    await until(() => location.pathname === path && document.querySelector("main h1"), path);
    // WebKit refuses more than 100 history entries in 10 s.
    await new Promise((r) => setTimeout(r, 110));
  };
  if (parts.includes("nav")) for (const p of ${JSON.stringify(opt.screens.split(","))}) await nav(p);
  if (location.pathname !== "/inbox") await nav("/inbox");
  if (!parts.includes("panel")) return;
  const rows = await until(() => {
    const r = [...document.querySelectorAll("li[aria-label], [role=listitem][aria-label]")].filter((e) => /^想法 \\d+/.test(e.getAttribute("aria-label")));
    return r.length ? r : null;
  }, "the inbox's rows");
  const row = rows[c % Math.min(5, rows.length)];
  const title = /想法 \\d+/.exec(row.getAttribute("aria-label"))[0];
  [...row.querySelectorAll("*")].find((e) => e.childElementCount === 0 && e.textContent.trim() === title).click();
  const panel = await until(() => document.querySelector('aside[aria-label="任务详情"]'), "the detail panel");
  if (parts.includes("note")) {
    const text = await until(() => panel.querySelector('textarea[aria-label="进度内容"]'), "the composer");
    const note = "第 " + c + " 次的进度";
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(text, note);
    text.dispatchEvent(new Event("input", { bubbles: true }));
    const add = await until(() => { const b = named(panel, "button", /^添加更新$/); return b && !b.disabled && b; }, "添加更新");
    add.click();
    await until(() => panel.querySelector('[aria-label="进度列表"]')?.textContent.includes(note), "the note in the log");
  }
  named(panel, "button", /^关闭/).click();
  await until(() => !document.querySelector('aside[aria-label="任务详情"]'), "the panel closed");
})`;

async function run(build) {
  process.env.KELMORA_BRIDGE ??= join(build, "tests/bridge/kelmora-test-bridge");
  const { makeBigDatabase } = await import("../tests/e2e/window/big_database.mjs");
  const { freePort } = await import("../tests/e2e/window/harness.mjs");
  const home = mkdtempSync(join(tmpdir(), "kelmora-engine-"));
  const dirs = Object.fromEntries(["data", "config", "cache", "runtime"].map((d) => [d, join(home, d)]));
  for (const d of Object.values(dirs)) mkdirSync(d, { mode: 0o700 });
  await makeBigDatabase(dirs.data, 10_000);
  const port = await freePort();
  const program = spawn(join(build, "kelmora"), [], {
    env: {
      ...process.env,
      XDG_DATA_HOME: dirs.data,
      XDG_CONFIG_HOME: dirs.config,
      XDG_CACHE_HOME: dirs.cache,
      XDG_RUNTIME_DIR: dirs.runtime,
      WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}`,
    },
    stdio: "ignore",
  });
  const samples = [];
  let inspector = null;
  try {
    inspector = await connect(port);
    const { send, evaluate } = inspector;
    for (let i = 0; i < 200; i++) {
      if (await evaluate(`!!document.querySelector('nav[aria-label="主导航"]')`).catch(() => false)) break;
      await sleep(200);
    }
    const web = processes(program.pid).web;
    if (!web) throw new Error("no web process under the program");
    const every = Number(opt.every);
    for (let c = 0; c < Number(opt.cycles); c++) {
      await evaluate(`${CYCLE}(${c}, ${JSON.stringify(parts)})`);
      if (c % every !== every - 1) continue;
      await send("Heap.gc");
      await sleep(1500);
      samples.push({ c, ...memoryOf(web) });
      const s = samples.at(-1);
      process.stderr.write(`  cycle ${c}: anonymous ${mib(s.anon).toFixed(0)} MiB, RSS ${mib(s.rss).toFixed(0)} MiB after a full collection\n`);
    }
  } finally {
    inspector?.ws.close();
    program.kill("SIGTERM");
    await new Promise((r) => (program.exitCode !== null || program.signalCode !== null ? r() : program.once("exit", r)));
    rmSync(home, { recursive: true, force: true });
  }
  return samples;
}

const build = resolve(root, opt.build);
const samples = await run(build);
const after = samples.filter((s) => s.c >= Number(opt.warmup));
const per100 = (key) => slope(after.map((s) => s.c), after.map((s) => mib(s[key]))) * 100;
console.log(`${build}, parts ${parts.join(" + ")}: ${opt.cycles} cycles, a full collection every ${opt.every}`);
console.log(`  anonymous memory after each: ${samples.map((s) => mib(s.anon).toFixed(0)).join(" → ")} MiB`);
console.log(
  `  its rise after cycle ${opt.warmup}: ${per100("anon").toFixed(1)} MiB per 100 cycles (RSS ${per100("rss").toFixed(1)}, PSS ${per100("pss").toFixed(1)})`,
);
process.exit(0);
