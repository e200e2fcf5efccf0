// Where the user types and reads, in the real window: each figure beside its goal, for one
// program or for two side by side (a build before a change and after it, alternated under one X
// server). Run through bench/responsive.sh; see bench/README.md.
//
//   node bench/responsive.mjs --build build-release [--before build-before] [--rounds 1]
//
// Typing: from a key's event to the frame after the one that draws it (the character painted),
// one key at a time at a typist's pace, in the detail panel's title (the yardstick), in quick
// capture right after the start and again later (dump, single, expanded title and notes), in the
// row menu's blocker dialog, the new collection's dialog and the notes editor; the longest frame
// gap of the window at rest with quick capture open.
// A streamed daily report of some 30,000 Markdown characters from a local chat-completions
// service: paced (200 characters every 100 ms) the frames a second while it arrives, the page
// thread's work of a frame that draws a chunk early and late in it (and the frames' mean length),
// and clicks during it (the page's info button, from the click to the frame that shows its
// popover), and the longest frame gap as it ends;
// unpaced in 3-character chunks the time from the service's first byte to the frame that shows
// the last line, beside the service's own send time, and the time to show each 1,000 characters
// early and late in the stream; then the finished report's frames while it is scrolled.
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { cpuShare, windowCpu } from "./processes.mjs";
import { REPORT_END, reportText } from "./report_text.mjs";
import { runWorker } from "./worker.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const { values: opt } = parseArgs({
  options: {
    build: { type: "string", default: "build-release" },
    before: { type: "string" },
    rounds: { type: "string", default: "1" },
    worker: { type: "boolean", default: false },
  },
});

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const p95 = (xs) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * 0.95))];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- One program (the worker): prints its figures as one JSON line ----

async function measure() {
  const build = resolve(root, opt.build);
  process.env.KELMORA_PROGRAM = join(build, "kelmora");
  const { Key, ProgramWindow } = await import("../tests/e2e/window/harness.mjs");
  const { startFakeAi } = await import("../tests/e2e/fake_ai.mjs");
  const ai = await startFakeAi();
  const w = await ProgramWindow.start();
  const out = { typing: {}, stream: {} };
  try {
    // A loaded machine may take longer to start than one wait of the harness.
    for (let i = 0; ; i++) {
      try {
        await w.find("heading", "今天");
        break;
      } catch (e) {
        if (i === 3) throw e;
      }
    }
    const only = process.env.BENCH_ONLY ?? "";
    for (const title of ["打字的行动", "第二个行动"]) await w.invoke("create_action", { input: { title } });
    // The page reads its actions when it starts: started again, on Inbox.
    await w.go("/inbox");

    // In the page: every key's time from its event to the frame after the one that draws it.
    const TYPING = `
window.__typing = [];
if (!window.__typingOn) {
  window.__typingOn = true;
  addEventListener("keydown", (e) => {
    const at = performance.now();
    // The event's own time, unless the engine gives none that fits.
    const t0 = e.timeStamp > 0 && e.timeStamp <= at ? e.timeStamp : at;
    const rec = { ms: null };
    window.__typing.push(rec);
    requestAnimationFrame(() => requestAnimationFrame(() => (rec.ms = performance.now() - t0)));
  }, { capture: true });
}`;
    const KEYS = 16;
    const typeInto = async (name, field) => {
      await field.click();
      await w.session.executeScript(TYPING);
      for (let i = 0; i < KEYS; i++) {
        await w.session.actions().sendKeys("abcdefghijklmnop"[i]).perform();
        await w.eventually(
          () => w.session.executeScript("return window.__typing[arguments[0]]?.ms != null;", i),
          "the key's frame",
        );
        await sleep(60);
      }
      out.typing[name] = await w.session.executeScript("return window.__typing.map((r) => r.ms);");
    };
    const GAPS = `
const done = arguments[arguments.length - 1];
const gaps = []; let prev = performance.now(); const end = prev + 3000;
const f = () => { const now = performance.now(); gaps.push(now - prev); prev = now;
  if (now < end) requestAnimationFrame(f); else done(gaps.slice(1)); };
requestAnimationFrame(f);`;
    const capture = async () => {
      await w.press(Key.CONTROL, "n");
      return w.find("dialog", "快速记录");
    };
    const closeDialog = async (name) => {
      await w.press(Key.ESCAPE);
      await w.gone("dialog", name);
    };

    // Quick capture as the start leaves it: the dump's text area, then the window at rest.
    // Through the sidebar, not by loading the page again (which would start it afresh).
    const nav = async (name) =>
      (await w.find("link", new RegExp(`^${name}`), { within: await w.find("navigation", "主导航") })).click();
    let d;
    if (only !== "stream") {
    d = await capture();
    await typeInto("quick capture, dump, right after the start", await w.find("textbox", null, { within: d }));
    out.restGaps = await w.session.executeAsyncScript(GAPS);
    await closeDialog("快速记录");


    // The yardstick: the detail panel's title.
    const item = await w.find("listitem", "打字的行动", { exact: false });
    await (await item.findElement({ xpath: ".//*[normalize-space(text())='打字的行动']" })).click();
    const panel = await w.find("complementary", "任务详情");
    await w.click("button", "标题: 打字的行动", { within: panel });
    await typeInto("detail panel title", await w.find("textbox", "标题", { within: panel }));
    await w.press(Key.ESCAPE);
    await w.click("group", "备注", { within: panel });
    let editor = await w.find("dialog", "编辑备注");
    await typeInto("notes editor", await w.find("textbox", "备注内容", { within: editor }));
    await w.press(Key.ESCAPE);
    await w.gone("dialog", "编辑备注");
    await w.click("button", /^关闭/, { within: panel });
    await w.gone("complementary", "任务详情");

    d = await capture();
    await typeInto("quick capture, dump", await w.find("textbox", null, { within: d }));
    await w.fill(await w.find("textbox", null, { within: d }), "");
    await w.click("button", "单条", { within: d });
    await typeInto("quick capture, single", await w.find("textbox", /你在想什么/, { within: d }));
    await w.press(Key.CONTROL, "e");
    await typeInto("quick capture, expanded title", await w.find("textbox", "行动标题", { within: d }));
    await typeInto("quick capture, expanded notes", await w.find("textbox", /备注/, { within: d }));
    await closeDialog("快速记录");

    const row = await w.find("listitem", "第二个行动", { exact: false });
    await w.click("button", /^更多操作：第二个行动/, { within: row });
    await w.click("menuitem", "标记为阻塞");
    d = await w.find("dialog", "标记为阻塞");
    await typeInto("blocker dialog, description", await w.find("textbox", "描述", { within: d }));
    await closeDialog("标记为阻塞");

    await nav("项目集");
    await w.click("button", "新建项目集");
    d = await w.find("dialog", "新建项目集");
    await typeInto("new collection dialog, name", await w.find("textbox", null, { within: d }));
    await closeDialog("新建项目集");
    }
    if (process.env.BENCH_STYLE)
      await w.session.executeScript(
        "const s = document.createElement('style'); s.textContent = arguments[0]; document.head.append(s);",
        process.env.BENCH_STYLE,
      );

    // The streamed report.
    if (only !== "typing") {
    await w.invoke("set_ai_config", { config: { apiUrl: ai.baseUrl, apiKey: "bench-key", modelName: "fake" } });
    const MARKER = REPORT_END;
    ai.state.reply = reportText(30_000) + `\n\n${MARKER}`;
    out.stream.chars = ai.state.reply.length;
    await nav("AI 助手");
    const PROBE = `
const [marker] = arguments;
const p = { frames: [], done: false, endAt: null, pending: [] };
const channel = new MessageChannel();
channel.port1.onmessage = () => { const f = p.pending.shift(); if (f) f[2] = performance.now() - f[0]; };
p.port = channel.port2;
window.__stream = p;
// The text of the last generation may still show for a moment: counted from when it has gone.
let cleared = false;
const tick = () => {
  const now = performance.now();
  const art = document.querySelector("article[aria-label='报告内容']");
  const text = art ? art.textContent : "";
  if (!cleared && text.includes(marker)) return requestAnimationFrame(tick);
  cleared = true;
  // The frame's work on the page's thread: from its animation frame (this callback runs first)
  // to the first task after its drawing and painting.
  const frame = [now, text.length, null];
  p.frames.push(frame);
  p.pending.push(frame);
  p.port.postMessage(0);
  if (text.includes(marker)) {
    // The stream's end (the card finished, the report saved): the longest frame gap of the 1.5 s
    // after the last line shows.
    p.endAt = performance.timeOrigin + now;
    let last = now, gap = 0;
    const after = (t) => {
      gap = Math.max(gap, t - last);
      last = t;
      if (t - now < 1500) requestAnimationFrame(after);
      else { p.endGap = gap; p.done = true; }
    };
    return requestAnimationFrame(after);
  }
  requestAnimationFrame(tick);
};
requestAnimationFrame(tick);`;
    const ARM = `
const r = { ms: null, fromClick: null };
window.__click = r;
let clicked = null;
addEventListener("click", () => { clicked = performance.now(); }, { capture: true, once: true });
addEventListener("pointerdown", () => {
  const t0 = performance.now();
  const check = () => {
    if (document.querySelector("[data-radix-popper-content-wrapper]")) {
      const now = performance.now();
      r.ms = now - t0; r.fromClick = clicked === null ? null : now - clicked;
    } else requestAnimationFrame(check);
  };
  requestAnimationFrame(check);
}, { capture: true, once: true });`;
    const READ = `
const done = arguments[arguments.length - 1];
let box = document.querySelector("article[aria-label='报告内容']");
while (box && !(box.scrollHeight > box.clientHeight && getComputedStyle(box).overflowY !== "visible")) box = box.parentElement;
box.scrollTop = 0;
const gaps = []; let prev = null;
const f = (t) => { if (prev !== null) gaps.push(t - prev); prev = t; box.scrollTop += 40;
  if (gaps.length < 120 && box.scrollTop + box.clientHeight < box.scrollHeight) requestAnimationFrame(f); else done(gaps); };
requestAnimationFrame(f);`;
    const generate = async (marker) => {
      await w.session.executeScript(PROBE, marker);
      await w.click("button", /生成日报|重新生成/);
    };
    const streamDone = () =>
      w.eventually(() => w.session.executeScript("return window.__stream.done;"), "the whole report shown");

    // The machine's own cadence: frames a second on this page with nothing arriving.
    out.stream.restFps = (await w.session.executeAsyncScript(GAPS)).length / 3;
    // Paced: frames a second while it arrives, and clicks during it.
    ai.state.chunk = 200;
    ai.state.paceMs = 100;
    await generate(MARKER);
    const cpuFrom = windowCpu(w.pid);
    const clicks = [];
    const info = await w.find("button", /^页面说明/);
    for (let k = 0; k < 5; k++) {
      await sleep(1500);
      if (await w.session.executeScript("return window.__stream.done;")) break;
      await w.session.executeScript(ARM);
      await info.click();
      const r = await w.eventually(
        () => w.session.executeScript("return window.__click.fromClick != null ? window.__click : null;"),
        "the popover",
      );
      clicks.push(r.fromClick);
      await w.press(Key.ESCAPE);
    }
    await streamDone();
    // The CPU the program and its web process took a second of it (clicks and the end included).
    out.stream.pacedCpu = cpuShare(cpuFrom, windowCpu(w.pid));
    const paced = await w.session.executeScript("return window.__stream.frames;");
    out.stream.endGap = await w.session.executeScript("return window.__stream.endGap;");
    const first = paced.findIndex(([, n]) => n > 0);
    const moving = paced.slice(first);
    out.stream.pacedFps = ((moving.length - 1) * 1000) / (moving.at(-1)[0] - moving[0][0]);
    // The frames' mean length while the shown text went from 10 to 40 % of the whole (early) and
    // from 60 to 90 % (late): a frame that costs more as the text grows is a longer frame late.
    const pacedTotal = moving.at(-1)[1];
    const frameMs = (from, to) => {
      const span = moving.filter(([, n]) => n >= from * pacedTotal && n <= to * pacedTotal);
      return (span.at(-1)[0] - span[0][0]) / (span.length - 1);
    };
    out.stream.pacedEarly = frameMs(0.1, 0.4);
    out.stream.pacedLate = frameMs(0.6, 0.9);
    // The work of the frames that drew new text (a frame's callback reads the text before the
    // tab draws the chunk that came, so the next frame is the one that shows it).
    const drawMs = (from, to) => {
      const work = [];
      for (let i = 0; i + 1 < moving.length; i++) {
        const [, n, busy] = moving[i];
        if (moving[i + 1][1] > n && n >= from * pacedTotal && n <= to * pacedTotal && busy != null) work.push(busy);
      }
      return work.reduce((a, b) => a + b, 0) / work.length;
    };
    out.stream.drawEarly = drawMs(0.1, 0.4);
    out.stream.drawLate = drawMs(0.6, 0.9);
    if (process.env.BENCH_FRAMES) out.stream.pacedFrames = moving.map(([t, n, b]) => [Math.round(t), n, b]);
    out.stream.clicks = clicks;
    await w.eventually(() => w.query("button", "复制为 Markdown"), "the report saved");

    // Unpaced, 3 characters a chunk.
    ai.state.chunk = 3;
    ai.state.paceMs = 0;
    const served = ai.state.streams.length;
    await generate(MARKER);
    await streamDone();
    const s = ai.state.streams[served];
    await w.eventually(async () => s.ended !== null, "the service's end");
    const { endAt, frames } = await w.session.executeScript("return window.__stream;");
    out.stream.sendMs = s.ended - s.began;
    out.stream.shownMs = endAt - s.began;
    if (process.env.BENCH_FRAMES) {
      const origin = await w.session.executeScript("return performance.timeOrigin;");
      out.stream.unpacedFrames = frames.map(([t, n]) => [Math.round(origin + t - s.began), n]);
    }
    // The time to show 1,000 characters, over the frames that took the shown text from 10 to 40 %
    // of the whole (early) and from 60 to 90 % (late).
    const total = frames.at(-1)[1];
    const rate = (from, to) => {
      // From the last frame before the first mark (one frame may show a lot at once).
      const a = frames.findLast(([, n]) => n < from * total) ?? frames[0];
      const b = frames.find(([, n]) => n >= to * total);
      return ((b[0] - a[0]) * 1000) / (b[1] - a[1]);
    };
    out.stream.early = rate(0.1, 0.4);
    out.stream.late = rate(0.6, 0.9);

    // Reading the finished report: its scroller moved 40 px a frame, two screens a second
    // (left out with BENCH_NO_READING).
    await w.eventually(() => w.query("button", "复制为 Markdown"), "the report saved");
    if (!process.env.BENCH_NO_READING) out.stream.readGaps = await w.session.executeAsyncScript(READ);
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

// ---- The comparison: each program in a worker process of its own, alternated ----

const programs = [...(opt.before ? [["before", opt.before]] : []), ["after", opt.build]];
const results = Object.fromEntries(programs.map(([name]) => [name, []]));
for (let r = 0; r < Number(opt.rounds); r++)
  for (const [name, build] of programs) {
    console.log(`round ${r + 1}: ${name} (${build})`);
    results[name].push(await runWorker(fileURLToPath(import.meta.url), ["--build", build]));
    console.log(JSON.stringify(results[name].at(-1)));
  }

const ms = (x) => (x == null || Number.isNaN(x) ? "—" : `${Math.round(x)} ms`);
const verdict = (ok) => (ok ? "met" : "MISSED");
const lines = [];
for (const [name] of programs)
  for (const [r, out] of results[name].entries()) {
    lines.push(`\n${name}, round ${r + 1}`);
    const title = out.typing["detail panel title"];
    const base = title ? { m: median(title), p: p95(title) } : null;
    for (const [field, times] of Object.entries(out.typing)) {
      const m = median(times);
      const p = p95(times);
      const goal = field === "detail panel title" ? "the yardstick" : `≤ ${ms(1.5 * base.m)} median and ≤ ${ms(2 * base.p)} p95`;
      const ok = field === "detail panel title" ? null : m <= 1.5 * base.m && p <= 2 * base.p;
      lines.push(`  typing, ${field}: median ${ms(m)}, p95 ${ms(p)}   [goal ${goal}${ok === null ? "" : `: ${verdict(ok)}`}]`);
    }
    if (out.restGaps)
      lines.push(`  longest frame gap at rest, quick capture open: ${ms(Math.max(...out.restGaps))} (p95 ${ms(p95(out.restGaps))})`);
    const st = out.stream;
    if (st.clicks === undefined) continue; // BENCH_ONLY=typing
    const clickMax = Math.max(...st.clicks);
    lines.push(
      `  paced stream (200 characters every 100 ms): clicks answered in ${st.clicks.map(ms).join(", ")}   [goal ≤ 200 ms: ${verdict(clickMax <= 200)}]`,
    );
    lines.push(
      `  paced stream: ${st.pacedFps.toFixed(1)} frames a second (the same page with nothing arriving: ${st.restFps.toFixed(1)})   [goal ≥ 20: ${verdict(st.pacedFps >= 20)}]`,
    );
    lines.push(
      `  paced stream, a frame's mean length: early (10–40 %) ${st.pacedEarly.toFixed(1)} ms, late (60–90 %) ${st.pacedLate.toFixed(1)} ms = ${(st.pacedLate / st.pacedEarly).toFixed(2)}×`,
    );
    lines.push(
      `  paced stream, the page thread's work of a frame that draws a chunk: early (10–40 %) ${st.drawEarly.toFixed(1)} ms, late (60–90 %) ${st.drawLate.toFixed(1)} ms = ${(st.drawLate / st.drawEarly).toFixed(2)}×   [goal ≤ 1.2×: ${verdict(st.drawLate <= 1.2 * st.drawEarly)}]`,
    );
    lines.push(`  paced stream, its end: the longest frame gap of the 1.5 s after the last line shows ${ms(st.endGap)}`);
    const ratio = st.shownMs / st.sendMs;
    lines.push(
      `  unpaced 3-character stream of ${st.chars} characters: shown after ${ms(st.shownMs)}, the service sent it in ${ms(st.sendMs)} = ${ratio.toFixed(1)}×   [goal ≤ 3×: ${verdict(ratio <= 3)}]`,
    );
    lines.push(
      `  unpaced stream, time to show 1,000 characters: early (10–40 %) ${st.early.toFixed(1)} ms, late (60–90 %) ${st.late.toFixed(1)} ms = ${(st.late / st.early).toFixed(2)}× (one interval when a single frame shows both)   [goal ≤ 1.2×: ${verdict(st.late <= 1.2 * st.early)}]`,
    );
    if (st.readGaps)
      lines.push(
        `  reading the finished report, scrolled 40 px a frame: frames median ${ms(median(st.readGaps))}, p95 ${ms(p95(st.readGaps))}, longest ${ms(Math.max(...st.readGaps))}`,
      );
    if (out.problems.length) lines.push(`  page problems: ${out.problems.join("; ")}`);
  }
console.log(lines.join("\n"));
