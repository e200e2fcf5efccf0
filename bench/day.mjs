// A day with the window open, at an accelerated pace: cycles of use in the real window on the
// database of 10,000 actions, and the web process's memory after each, for one program or for
// two side by side (a build before a change and after it, one after the other under one X
// server). Run through bench/day.sh; see bench/README.md.
//
//   node bench/day.mjs --build build-release [--before build-before] [--cycles 300] [--warmup 50]
//                      [--samples FILE]   (every sample of every program, as JSON)
//
// A cycle: four screen switches from the sidebar (今天, 项目, 已完成, 收件箱), one of the inbox's
// first rows opened in the detail panel, a progress note typed and added (every fourth with an
// image pasted from the clipboard), the panel closed. Early on a focus session is started and
// ended; every 40th cycle a streamed daily report of some 6,000 characters is generated.
// After each cycle the web process's resident memory and its proportional share (PSS, from
// /proc/PID/smaps_rollup). The figure: after the warm-up, the lowest sample of each 50 cycles
// (the floor, what the engine could not give back) and its rise per 100 cycles, a straight line
// fitted through those floors.
import { cpSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir, loadavg } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { reportText } from "./report_text.mjs";
import { noisePng } from "./noise_png.mjs";
import { runWorker } from "./worker.mjs";
import { floors as floorsOf, memoryOf, mib, slope, processes } from "./processes.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const { values: opt } = parseArgs({
  options: {
    build: { type: "string", default: "build-release" },
    before: { type: "string" },
    bridge: { type: "string" },
    cycles: { type: "string", default: "300" },
    warmup: { type: "string", default: "50" },
    data: { type: "string" },
    worker: { type: "boolean", default: false },
    samples: { type: "string" },
  },
});
const BLOCK = 50;
const REPORT_EVERY = 40;

// ---- One program (the worker): prints its samples as one JSON line ----

async function measure() {
  process.env.KELMORA_PROGRAM = join(resolve(root, opt.build), "kelmora");
  const { Key, ProgramWindow } = await import("../tests/e2e/window/harness.mjs");
  const { startFakeAi } = await import("../tests/e2e/fake_ai.mjs");
  const ai = await startFakeAi();
  const w = await ProgramWindow.start({ prepare: async (dataHome) => cpSync(opt.data, dataHome, { recursive: true }) });
  const out = { samples: [], steps: 0, failed: [] };
  try {
    for (let i = 0; ; i++) {
      try {
        await w.find("heading", "今天");
        break;
      } catch (e) {
        if (i === 3) throw e;
      }
    }
    await w.invoke("set_ai_config", { config: { apiUrl: ai.baseUrl, apiKey: "bench-key", modelName: "fake" } });
    ai.state.reply = reportText(6000);
    ai.state.chunk = 40;
    await w.clipboardImage(noisePng(640, 400, 7));
    const web = processes(w.pid).web;
    if (!web) throw new Error("no web process under the program");
    const sidebar = async () => w.find("navigation", "主导航");
    const nav = async (name, path) => {
      await (await w.find("link", new RegExp(`^${name}(\\s|\\d|$)`), { within: await sidebar() })).click();
      await w.eventually(async () => (await w.path()) === path, `the screen ${path}`);
    };
    const focusSession = async () => {
      await nav("今天", "/today");
      await w.click("button", "选择番茄时长");
      await w.click("button", /25 \/ 5/, { within: await w.find("dialog", "选择番茄时长") });
      await w.eventually(async () => (await w.path()) === "/focus", "the focus screen");
      await w.find("timer", null);
      await w.click("button", "结束专注");
      await w.eventually(async () => (await w.path()) === "/today", "Today after the session");
    };
    const report = async () => {
      await nav("AI 助手", "/ai");
      const served = ai.state.streams.length;
      await w.click("button", /^(生成日报|重新生成)$/);
      await w.eventually(async () => ai.state.streams[served]?.ended != null, "the report sent");
      await w.find("button", "重新生成");
    };
    const cycle = async (c) => {
      await nav("今天", "/today");
      await nav("项目", "/projects");
      await nav("已完成", "/done");
      await nav("收件箱", "/inbox");
      await w.find("listitem", /^想法 \d+/);
      const rows = await w.query("listitem", /^想法 \d+/, { all: true });
      const row = rows[c % Math.min(5, rows.length)];
      const title = /想法 \d+/.exec(await row.getAttribute("aria-label"))[0];
      await (await row.findElement({ xpath: `.//*[normalize-space(text())='${title}']` })).click();
      const panel = await w.find("complementary", "任务详情");
      await w.find("button", `标题: ${title}`, { within: panel });
      const log = await w.find("region", "进度记录", { within: panel });
      const composer = await w.find("group", "添加进度", { within: log });
      const text = await w.find("textbox", "进度内容", { within: composer });
      await w.session.executeScript("arguments[0].scrollIntoView({ block: 'center' });", text);
      const note = `第 ${c} 次的进度`;
      await w.fill(text, note);
      if (c % 4 === 0) {
        await w.press(Key.CONTROL, "v");
        await w.find("button", "移除图片", { within: composer });
      }
      const add = await w.find("button", "添加更新", { within: composer });
      await w.session.executeScript("arguments[0].scrollIntoView({ block: 'center' });", add);
      await add.click();
      await w.find("button", note, { within: log });
      await w.click("button", /^关闭/, { within: panel });
      await w.gone("complementary", "任务详情");
    };
    const cycles = Number(opt.cycles);
    for (let c = 0; c < cycles; c++) {
      try {
        if (c === 10) await focusSession();
        if (c % REPORT_EVERY === REPORT_EVERY - 1) await report();
        await cycle(c);
      } catch (e) {
        out.failed.push(`${c}: ${String(e.stack ?? e).split("\n").slice(0, 3).join(" / ")}`);
        // Back to a known screen for the next cycle.
        await w.go("/inbox").catch(() => {});
      }
      out.samples.push({ c, t: Date.now(), ...memoryOf(web) });
      if (c % 25 === 0) process.stderr.write(`  cycle ${c}: web process ${mib(out.samples.at(-1).pss).toFixed(0)} MiB PSS\n`);
    }
    out.problems = await w.problems();
  } finally {
    await w.stop();
    await ai.close();
  }
  return out;
}

if (opt.worker) {
  console.log(JSON.stringify(await measure()));
  process.exit(0);
}

// ---- The comparison: each program in a worker process of its own ----

const runDayWorker = (build, data) =>
  runWorker(fileURLToPath(import.meta.url), ["--build", build, "--data", data, "--cycles", String(opt.cycles)]);

const work = mkdtempSync(join(tmpdir(), "kelmora-day-"));
try {
  const build = resolve(root, opt.build);
  process.env.KELMORA_BRIDGE = opt.bridge ? resolve(root, opt.bridge) : join(build, "tests/bridge/kelmora-test-bridge");
  const { makeBigDatabase } = await import("../tests/e2e/window/big_database.mjs");
  const data = join(work, "data");
  mkdirSync(data);
  await makeBigDatabase(data, 10_000);
  const programs = [...(opt.before ? [["before", resolve(root, opt.before)]] : []), ["after", build]];
  const results = {};
  const load = [];
  for (const [name, dir] of programs) {
    console.log(`${name} (${dir}): ${opt.cycles} cycles`);
    load.push(loadavg()[0]);
    results[name] = await runDayWorker(dir, data);
    load.push(loadavg()[0]);
  }
  const lines = [`load average ${Math.min(...load).toFixed(1)}–${Math.max(...load).toFixed(1)}`];
  for (const [name] of programs) {
    const { samples, failed, problems } = results[name];
    const warmup = Math.min(Number(opt.warmup), Math.floor(samples.length / 2));
    const after = samples.filter((s) => s.c >= warmup);
    const floors = floorsOf(samples, warmup, BLOCK);
    const minutes = (samples.at(-1).t - samples[0].t) / 60_000;
    const perHundred = (key) =>
      floors.length >= 2 ? slope(floors.map((f) => f.at), floors.map((f) => mib(f[key]))) * 100 : NaN;
    lines.push(`\n${name}: ${samples.length} cycles in ${minutes.toFixed(1)} min, ${failed.length} failed`);
    lines.push(`  web process after the first cycle: PSS ${mib(samples[0].pss).toFixed(0)} MiB, RSS ${mib(samples[0].rss).toFixed(0)} MiB`);
    lines.push(`  after the warm-up (${warmup} cycles): PSS ${mib(after[0].pss).toFixed(0)} MiB; at the end ${mib(samples.at(-1).pss).toFixed(0)} MiB (peak ${mib(Math.max(...samples.map((s) => s.pss))).toFixed(0)})`);
    lines.push(`  floor of each ${BLOCK} cycles (PSS): ${floors.map((f) => mib(f.pss).toFixed(0)).join(" → ")} MiB`);
    const rise = perHundred("pss");
    lines.push(
      `  the floor's rise: ${rise.toFixed(1)} MiB PSS (${perHundred("rss").toFixed(1)} MiB RSS) per 100 cycles   [goal ≤ 5 MiB: ${rise <= 5 ? "met" : "MISSED"}]`,
    );
    lines.push(
      `  of which: anonymous ${perHundred("anon").toFixed(1)}, mapped files ${perHundred("file").toFixed(1)}, shared ${perHundred("shmem").toFixed(1)} MiB PSS per 100 cycles`,
    );
    for (const f of failed.slice(0, 5)) lines.push(`  failed cycle ${f}`);
    if (problems?.length) lines.push(`  page problems: ${problems.slice(0, 5).join("; ")}`);
  }
  console.log(lines.join("\n"));
  if (opt.samples) writeFileSync(opt.samples, JSON.stringify(results));
} finally {
  rmSync(work, { recursive: true, force: true });
}
