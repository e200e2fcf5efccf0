// The page at the size of a long-used database, in the real window: each figure beside its goal.
// Run through bench/goals.sh (a private X server and D-Bus session); see bench/README.md.
//
//   node bench/goals.mjs [--build build-release] [--runs 3] [--big 50000] [--clicks] [--click-rounds 5]
//
// --clicks: only the starts, the circles and menus and what they are set beside (what two cores
// are measured on), without the pages, the scrolling, the memory and the large run. --click-rounds:
// how many times each click is timed (5; more steady the medians on a busy machine).
//
// For an empty database and one of 10,000 top-level actions (tests/e2e/window/big_database.mjs):
// - start to Today's first row: the program started on its own (no driver), timed from the spawn
//   to the frame that shows the row ("first frame:" of KELMORA_FIRST_FRAME_TEXT), the median of
//   --runs runs after one that warms the caches; in the same runs the longest gap between two
//   animation frames in the 5 s after that frame (a task of the page's thread that long, less
//   one frame, held the drawing);
// - then one run under WebKitWebDriver: after the page has settled, the web process's resident
//   memory, the timed clicks (to the first frame that shows their effect, drawn: five rounds, or
//   --click-rounds, of a row's circle, from the click, and of the row menu, from the press that
//   opens it; the sidebar's links, from the click), scrolling Today, Inbox and Done for 20 s at
//   a wheel's pace (100 px a frame) and from top to bottom at a fling's (400 px a frame; the 95th
//   percentile of the frame times each) and the longest frame gap of the whole run;
// - and list_actions from the page (the first answer Today needs): call to parsed answer, its
//   size, and JSON.parse of it alone.
// Beside them, in the same run, the bare WebKitGTK window (bench/bare_window.cpp): its start
// (spawn to the page's first answer, alternated with the program's starts on 10,000 actions)
// and, under WebKitWebDriver, as many clicks on the circles of 10,000 plain rows
// (bench/plain_rows/), all in its page and windowed, each until its row has left the page.
// Then the same program on --big actions: it opens, shows Today, Inbox and Done, and a status
// change takes effect.
import { cpSync, mkdtempSync, mkdirSync, rmSync } from "node:fs";
import { spawn } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const { values: opt } = parseArgs({
  options: {
    build: { type: "string", default: "build-release" },
    runs: { type: "string", default: "3" },
    big: { type: "string", default: "50000" },
    clicks: { type: "boolean", default: false },
    "click-rounds": { type: "string", default: "5" },
  },
});
const build = resolve(root, opt.build);
process.env.KELMORA_PROGRAM = join(build, "kelmora");
process.env.KELMORA_BRIDGE = join(build, "tests/bridge/kelmora-test-bridge");
const { Key, ProgramWindow } = await import("../tests/e2e/window/harness.mjs");
const { makeBigDatabase, readyTitle, inboxTitle, doneTitle } =
  await import("../tests/e2e/window/big_database.mjs");

const EMPTY_TODAY = "没有可行动的任务";
const work = mkdtempSync(join(tmpdir(), "kelmora-goals-"));
const median = (xs) =>
  [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const ms = (x) => (x === null || x === undefined ? "—" : `${Math.round(x)} ms`);
const mib = (kb) => `${(kb / 1024).toFixed(0)} MiB`;
const rows = [];
const report = (what, figure, goal, ok) =>
  rows.push([what, figure, goal, ok === null ? "" : ok ? "met" : "MISSED"]);

// The data directory of one database, made once and copied for every start.
async function template(actions) {
  const dataHome = join(work, `template-${actions}`);
  mkdirSync(dataHome, { recursive: true });
  if (actions > 0) {
    const t0 = performance.now();
    await makeBigDatabase(dataHome, actions);
    console.log(
      `database of ${actions} actions made in ${ms(performance.now() - t0)}`,
    );
  }
  return dataHome;
}
const copyData = (from, to) => cpSync(from, to, { recursive: true });

// One start of the program on its own: spawn to the frame that shows `text`, and the longest
// frame gap in the 5 s after it.
function startOnce(data, text) {
  const home = mkdtempSync(join(work, "start-"));
  for (const d of ["config", "cache", "runtime"])
    mkdirSync(join(home, d), { mode: 0o700 });
  copyData(data, join(home, "data"));
  const env = {
    ...process.env,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_CACHE_HOME: join(home, "cache"),
    XDG_RUNTIME_DIR: join(home, "runtime"),
    KELMORA_FIRST_FRAME_TEXT: text,
    KELMORA_FIRST_FRAME_WATCH_MS: "5000",
    LANG: "C.UTF-8",
  };
  return new Promise((done, fail) => {
    const t0 = performance.now();
    const p = spawn(process.env.KELMORA_PROGRAM, [], {
      env,
      stdio: ["ignore", "pipe", "ignore"],
    });
    const out = { wall: null, page: null, gap: null };
    const timer = setTimeout(() => p.kill("SIGKILL"), 180_000);
    let buf = "";
    p.stdout.setEncoding("utf8");
    p.stdout.on("data", (d) => {
      buf += d;
      for (;;) {
        const nl = buf.indexOf("\n");
        if (nl < 0) break;
        const line = buf.slice(0, nl);
        buf = buf.slice(nl + 1);
        if (line.startsWith("first frame: ")) {
          out.wall = performance.now() - t0;
          out.page = Number(line.slice(13));
        } else if (line.startsWith("longest frame gap after it: "))
          out.gap = Number(line.slice(28));
      }
    });
    p.once("error", fail);
    p.once("exit", () => {
      clearTimeout(timer);
      // The web engine's processes can still be writing into it as the program ends; what is
      // left goes with the whole work folder at the end.
      try {
        rmSync(home, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
      } catch {}
      done(out);
    });
  });
}

const bareWindow = join(build, "bench/kelmora_bare_window");

// One start of the bare window showing the same page: spawn to its page's first answer (it
// exits once that is back).
function bareStartOnce() {
  return new Promise((done, fail) => {
    const t0 = performance.now();
    const p = spawn(bareWindow, [join(root, "ui/dist")], {
      env: { ...process.env, LANG: "C.UTF-8" },
      stdio: "ignore",
    });
    const timer = setTimeout(() => p.kill("SIGKILL"), 60_000);
    p.once("error", fail);
    p.once("exit", (code) => {
      clearTimeout(timer);
      done(code === 0 ? performance.now() - t0 : null);
    });
  });
}

// `runs` starts after one that warms the caches; with `bare`, each followed by one of the bare
// window's.
async function starts(data, text, runs, { bare = false } = {}) {
  await startOnce(data, text); // warms the file cache; not counted
  if (bare) await bareStartOnce();
  const all = [];
  const bareAll = [];
  for (let i = 0; i < runs; i++) {
    all.push(await startOnce(data, text));
    if (bare) bareAll.push(await bareStartOnce());
  }
  const bareWall = bare && !bareAll.includes(null) ? median(bareAll) : null;
  if (all.some((r) => r.wall === null))
    return { wall: null, page: null, gap: null, all, bare: bareWall, bareAll };
  return {
    wall: median(all.map((r) => r.wall)),
    page: median(all.map((r) => r.page)),
    gap: Math.max(...all.map((r) => r.gap ?? 0)),
    all,
    bare: bareWall,
    bareAll,
  };
}

// The resident memory of the program's web process (a child of the program), in KiB.
function webProcessRss(pid) {
  const children = (p) => {
    try {
      return readFileSync(`/proc/${p}/task/${p}/children`, "utf8")
        .trim()
        .split(/\s+/)
        .filter(Boolean)
        .map(Number);
    } catch {
      return [];
    }
  };
  const all = [];
  const walk = (p) => {
    for (const c of children(p)) {
      all.push(c);
      walk(c);
    }
  };
  walk(pid);
  for (const c of all) {
    try {
      const status = readFileSync(`/proc/${c}/status`, "utf8");
      if (/^Name:\s+WebKitWebProces/m.test(status))
        return Number(/^VmRSS:\s+(\d+)/m.exec(status)[1]);
    } catch {
      // ended meanwhile
    }
  }
  // Without /proc/PID/task/PID/children: every process whose parent is the program.
  for (const d of readdirSync("/proc").filter((n) => /^\d+$/.test(n))) {
    try {
      const status = readFileSync(`/proc/${d}/status`, "utf8");
      if (
        /^Name:\s+WebKitWebProces/m.test(status) &&
        new RegExp(`^PPid:\\s+${pid}$`, "m").test(status)
      )
        return Number(/^VmRSS:\s+(\d+)/m.exec(status)[1]);
    } catch {
      // ended meanwhile
    }
  }
  return null;
}

// In the page: records every frame's time from now on (window.__goalFrames).
const FRAMES = `
if (!window.__goalFrames) {
  window.__goalFrames = { last: performance.now(), longest: 0 };
  const tick = () => {
    const f = window.__goalFrames, now = performance.now();
    f.longest = Math.max(f.longest, now - f.last);
    f.phase = Math.max(f.phase ?? 0, now - f.last);
    f.last = now;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}`;

// In the page: the next pointer press starts the clock; the first frame on which the condition
// holds stops it once that frame is drawn (the first task after the frame's callbacks, which
// runs once its style, layout and paint are done): ["has", text] (the page area shows the text),
// ["lacks", text], or ["menu"] (a menu is open). Answers through window.__goalClick: the time from the press (`ms`) and from
// the click that ends it (`fromClick`, the click the page acts on; WebKitWebDriver's press and
// release are some 30 ms apart). (The page's policy allows no eval.)
const ARM = `
const [kind, text] = arguments[0];
const shown = () => (document.querySelector("main")?.textContent ?? "").includes(text);
const until = () => (kind === "has" ? shown() : kind === "lacks" ? !shown() : !!document.querySelector("[role=menu]"));
const result = { done: false, ms: null, fromClick: null };
window.__goalClick = result;
let clicked = null;
addEventListener("click", () => { clicked = performance.now(); }, { capture: true, once: true });
addEventListener("pointerdown", () => {
  const t0 = performance.now();
  // The frame is drawn once its animation frame has run: the first task after it stops the clock.
  const drawn = () => {
    const now = performance.now();
    result.ms = now - t0;
    result.fromClick = clicked === null ? null : now - clicked;
    result.done = true;
  };
  const check = () => {
    if (until()) {
      const c = new MessageChannel();
      c.port1.onmessage = drawn;
      c.port2.postMessage(null);
    } else requestAnimationFrame(check);
  };
  requestAnimationFrame(check);
}, { capture: true, once: true });`;

const mainText = (t) => ["has", t];
const mainLacks = (t) => ["lacks", t];
const SHOWS = `return (document.querySelector("main")?.textContent ?? "").includes(arguments[0]);`;
const shows = (w, t) => w.session.executeScript(SHOWS, t);

async function timedClick(w, element, until) {
  await w.session.executeScript(ARM, until);
  await element.click();
  const r = await w.eventually(
    async () =>
      w.session.executeScript(
        "return window.__goalClick?.done ? window.__goalClick : null;",
      ),
    "the click's effect",
  );
  return r;
}

// In the page: `el`, the page's scrolling element (the tallest that scrolls in the page area).
const PAGE_SCROLLER = `
const el = [...document.querySelectorAll("main, main *")]
  .filter((e) => {
    const s = getComputedStyle(e).overflowY;
    return (s === "auto" || s === "scroll") && e.scrollHeight > e.clientHeight + 10;
  })
  .sort((a, b) => b.scrollHeight - a.scrollHeight)[0];`;

// In the page: scrolls the page's scrolling element from top to bottom, `step` px a frame, for
// at most `limit` ms, and answers the frame times, whether `last` was shown at the end, and the
// number of frames.
const SCROLL = `
const [step, last, limit, done] = arguments;
${PAGE_SCROLLER}
if (!el) return done({ error: "nothing scrolls" });
el.scrollTop = 0;
const times = [];
const began = performance.now();
let prev = began;
let still = 0;
const frame = () => {
  const now = performance.now();
  times.push(now - prev);
  prev = now;
  const before = el.scrollTop;
  el.scrollTop = before + step;
  if (el.scrollTop <= before) still++;
  else still = 0;
  // At the bottom for half a second: a list that loads more as its end is drawn has had time to.
  // A list that never gets there is given up after the limit.
  const bottom = el.scrollTop + el.clientHeight >= el.scrollHeight - 2;
  if (still < 30 && now - began < limit) requestAnimationFrame(frame);
  else done({ times: times.slice(1), bottom, top: el.scrollTop, shown: (document.querySelector("main")?.textContent ?? "").includes(last) });
};
requestAnimationFrame(() => { prev = performance.now(); requestAnimationFrame(frame); });`;

// Rounds of the timed clicks (the first project has 100 ready rows: at most 98).
const CLICK_ROUNDS = Number(opt["click-rounds"]);

const p95 = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length * 0.95)];

// In the page: jumps to the end of the page's scrolling element until it stays there (a windowed
// list grows as its rows are measured) and answers whether `last` is shown.
const TO_END = `
const [last] = arguments;
const done = arguments[arguments.length - 1];
${PAGE_SCROLLER}
let still = 0, height = -1;
const frame = () => {
  el.scrollTop = el.scrollHeight;
  still = el.scrollHeight === height ? still + 1 : 0;
  height = el.scrollHeight;
  if (still < 30) requestAnimationFrame(frame);
  else done((document.querySelector("main")?.textContent ?? "").includes(last));
};
requestAnimationFrame(frame);`;

// At a fling's pace (400 px a frame) to the end, or for a minute; at a wheel's (100 px a frame,
// `WHEEL`) for the first 20 s of the list.
const FLING = { step: 400, limit: 60_000 };
const WHEEL = { step: 100, limit: 20_000 };

async function scroll(w, last, { step, limit } = FLING) {
  await w.session.manage().setTimeouts({ script: 300_000 });
  const r = await w.session.executeAsyncScript(SCROLL, step, last, limit);
  if (r.error) throw new Error(r.error);
  // Not scrolled through in time: the end is reached by jumping there.
  if (last && !r.bottom)
    r.shown = await w.session.executeAsyncScript(TO_END, last);
  // The last 30 frames are those at the bottom, waiting.
  const moving = r.times.slice(0, Math.max(1, r.times.length - 30));
  return {
    p95: p95(moving),
    frames: moving.length,
    longest: Math.max(...moving),
    shown: r.shown,
    bottom: r.bottom,
  };
}

// The longest frame gap since the last call, under `name` (each step of the driven run).
async function phase(w, gaps, name) {
  gaps[name] = await w.session.executeScript(
    "const f = window.__goalFrames; const g = f.phase ?? 0; f.phase = 0; return g;",
  );
}

// The yardsticks of the scrolling figures: the same window scrolling 3,000 plain rows of about
// the same size, all in the document (the least a frame of scrolling costs on this machine), and
// windowed by a few lines of script (the least a list that makes its rows as they come costs),
// at a given step a frame; at 0 the frames' own cadence (what nothing to draw costs).
const PLAIN_ROWS = `
const [windowed, step] = arguments;
const done = arguments[arguments.length - 1];
const box = document.createElement("div");
box.style.cssText = "position:fixed;inset:0;overflow:auto;background:white;z-index:9999";
const row = '<div style="display:flex;gap:12px;padding:8px 12px;align-items:center;height:56px;box-sizing:border-box">' +
  '<span style="width:20px;height:20px;border:2px solid #d6d3d1;border-radius:50%"></span>' +
  '<div style="flex:1;min-width:0"><p style="margin:0;font-size:14px">行动 00001</p>' +
  '<p style="margin:0;font-size:12px;color:#a8a29e;white-space:nowrap;overflow:hidden;text-overflow:ellipsis">' +
  '把这件事拆开来做：先看一遍材料，再写下要点，最后和相关的人对一下时间。</p></div><span>1/2</span></div>';
const count = 3000, height = 56;
const list = document.createElement("div");
list.style.cssText = "max-width:720px;margin:0 auto;position:relative;height:" + count * height + "px";
box.appendChild(list);
// Windowed: only the rows in view and a screen's margin are in the document, drawn again from
// scratch as the view moves, as a list without any script framework would.
let drawn = "";
const draw = () => {
  const first = Math.max(0, Math.floor(box.scrollTop / height) - 8);
  const last = Math.min(count, Math.ceil((box.scrollTop + box.clientHeight) / height) + 8);
  const key = first + "-" + last;
  if (key === drawn) return;
  drawn = key;
  list.innerHTML = '<div style="position:absolute;left:0;right:0;top:' + first * height + 'px">' + row.repeat(last - first) + "</div>";
};
if (windowed) {
  box.addEventListener("scroll", draw, { passive: true });
  draw();
} else list.innerHTML = row.repeat(count);
document.body.appendChild(box);
const times = [];
let prev = performance.now();
const frame = () => {
  const now = performance.now();
  times.push(now - prev);
  prev = now;
  box.scrollTop += step;
  if (times.length < 300) requestAnimationFrame(frame);
  else {
    box.remove();
    done(times.slice(2));
  }
};
requestAnimationFrame(frame);`;

const nav = async (w, name) =>
  w.find("link", new RegExp(`^${name}`), {
    within: await w.find("navigation", "主导航"),
  });

// The list answer as the page gets it, and its parse alone.
const LIST = `
const done = arguments[0];
(async () => {
  const K = window.__KELMORA__;
  const calls = [];
  let list;
  for (let i = 0; i < 5; i++) {
    const t0 = performance.now();
    list = await K.invoke("list_actions", { filter: null });
    calls.push(performance.now() - t0);
  }
  const text = JSON.stringify(list);
  const parses = [];
  for (let i = 0; i < 5; i++) {
    const t0 = performance.now();
    JSON.parse(text);
    parses.push(performance.now() - t0);
  }
  const med = (xs) => xs.sort((a, b) => a - b)[2];
  done({ call: med(calls), parse: med(parses), bytes: new TextEncoder().encode(text).length, count: list.length });
})();`;

async function session(data, { first, inbox, done, oldest, circle = true, clicksOnly = false }) {
  const t0 = performance.now();
  const w = await ProgramWindow.start({
    prepare: async (dataHome) => copyData(data, dataHome),
  });
  const out = { gaps: {} };
  const gaps = out.gaps;
  try {
    await w.session.executeScript(FRAMES);
    await w.eventually(async () => shows(w, first), `Today showing ${first}`);
    out.today = performance.now() - t0;
    // The goal counts from the first row on: what came before it is the start's.
    await w.session.executeScript("window.__goalFrames.longest = 0;");
    await phase(w, gaps, "before the first row");
    // Settled: the subtasks and badges are in.
    await new Promise((r) => setTimeout(r, 5000));
    out.rss = webProcessRss(w.pid);
    if (!circle) {
      await w.session.manage().setTimeouts({ script: 300_000 });
      // All drawn and windowed, at a fling's and a wheel's pace, and not moving at all (the
      // cadence of the frames alone).
      out.plain = {};
      for (const step of [400, 100, 0]) {
        out.plain[step] = [];
        for (const windowed of [false, true])
          out.plain[step].push(
            p95(await w.session.executeAsyncScript(PLAIN_ROWS, windowed, step)),
          );
      }
      return out;
    }
    await phase(w, gaps, "the 5 s after the first row");

    // Rounds over the first project's rows (every 30th ready action): the circle of its
    // first row, then the menu of the row after it. The figures are the medians.
    out.circles = [];
    out.menus = [];
    for (let k = 0; k < CLICK_ROUNDS; k++) {
      const title = readyTitle(1 + 30 * k);
      const row = await w.find("listitem", title, { exact: false });
      out.circles.push(
        await timedClick(
          w,
          await w.find("checkbox", `标记为完成：${title}`, { within: row }),
          mainLacks(title),
        ),
      );
      await w.eventually(
        async () =>
          (await w.invoke("get_action", { id: 1 + 30 * k })).status === "done",
        "the circle's change saved",
      );
      const nextTitle = readyTitle(1 + 30 * (k + 1));
      const next = await w.find("listitem", nextTitle, { exact: false });
      out.menus.push(
        await timedClick(
          w,
          await w.find("button", new RegExp(`^更多操作：${nextTitle}（`), { within: next }),
          ["menu"],
        ),
      );
      await w.press(Key.ESCAPE);
      await w.gone("menu", null);
    }
    await phase(w, gaps, "circles and menus");
    if (clicksOnly) {
      out.longest = await w.session.executeScript("return window.__goalFrames.longest;");
      return out;
    }
    out.wheelToday = await scroll(w, "", WHEEL);
    out.scrollToday = await scroll(w, "");
    await phase(w, gaps, "scrolling Today");

    out.inbox = await timedClick(w, await nav(w, "收件箱"), mainText(inbox));
    await phase(w, gaps, "收件箱");
    out.wheelInbox = await scroll(w, "", WHEEL);
    out.scrollInbox = await scroll(w, "");
    await phase(w, gaps, "scrolling Inbox");
    out.done = await timedClick(w, await nav(w, "已完成"), mainText(done));
    await phase(w, gaps, "已完成");
    out.wheelDone = await scroll(w, "", WHEEL);
    out.scrollDone = await scroll(w, oldest);
    await phase(w, gaps, "scrolling Done");
    // Read before the list probe below, which is the benchmark's own work.
    out.longest = await w.session.executeScript(
      "return window.__goalFrames.longest;",
    );
    out.list = await w.session.executeAsyncScript(LIST);
    out.problems = await w.problems();
    return out;
  } finally {
    const ended = await w.stop();
    if (ended !== "0") console.log(`the program ended with ${ended}`);
  }
}

// The bare window's plain rows: the rounds' clicks on a row's circle, each until the row has left
// the page, each time the first row (as the program's first project lists its rows at the top); all in
// the document, or `windowed`.
async function plainRowCircles(windowed) {
  const w = await ProgramWindow.start({
    browser: {
      path: bareWindow,
      args: [join(root, "bench/plain_rows"), "--automation"],
      name: "bare window",
    },
  });
  const out = [];
  try {
    if (windowed) await w.session.get("bare://localhost/?windowed");
    for (let k = 0; k < CLICK_ROUNDS; k++) {
      const title = `行动 ${String(1 + k).padStart(5, "0")}`;
      const button = await w.find("checkbox", `标记为完成：${title}`);
      out.push(await timedClick(w, button, mainLacks(title)));
    }
  } finally {
    await w.stop();
  }
  return out;
}

// At --big actions: it opens, the three pages show their rows, and a status change by the row's
// circle reaches the database.
async function bigRun(actions) {
  const data = await template(actions);
  const start = await starts(data, readyTitle(1), 1);
  const t0 = performance.now();
  const w = await ProgramWindow.start({
    prepare: async (dataHome) => copyData(data, dataHome),
  });
  const out = { start };
  try {
    await w.eventually(
      async () => shows(w, readyTitle(1)),
      "Today's first row",
    );
    out.today = performance.now() - t0;
    await new Promise((r) => setTimeout(r, 5000));
    out.rss = webProcessRss(w.pid);
    const row = await w.find("listitem", readyTitle(1), { exact: false });
    out.circle = await timedClick(
      w,
      await w.find("checkbox", `标记为完成：${readyTitle(1)}`, { within: row }),
      mainLacks(readyTitle(1)),
    );
    const a = await w.eventually(
      async () => (await w.invoke("get_action", { id: 1 })).status === "done",
      "the action done in the database",
    );
    out.saved = a;
    out.inbox = await timedClick(
      w,
      await nav(w, "收件箱"),
      mainText(inboxTitle(1)),
    );
    out.done = await timedClick(
      w,
      await nav(w, "已完成"),
      mainText(doneTitle(1)),
    );
    out.scrollDone = await scroll(w, doneTitle(actions / 2));
  } finally {
    await w.stop();
  }
  return out;
}

// The pages, the scrolling, the yardsticks, the memory and the list answer of a whole run.
function reportPages(bigRunOut, emptyRun) {
  for (const [name, s] of [
    ["Today", bigRunOut.scrollToday],
    ["Inbox", bigRunOut.scrollInbox],
    ["Done", bigRunOut.scrollDone],
  ])
    report(
      `scrolling ${name} to the end: frame time p95`,
      `${s.p95.toFixed(1)} ms (${s.frames} frames, longest ${ms(s.longest)}${s.bottom ? "" : "; the end was not reached within a minute"})`,
      "≤ 20 ms",
      s.p95 <= 20 && s.bottom,
    );
  for (const [name, s] of [
    ["Today", bigRunOut.wheelToday],
    ["Inbox", bigRunOut.wheelInbox],
    ["Done", bigRunOut.wheelDone],
  ])
    report(
      `scrolling ${name} at 100 px a frame (a wheel's pace, the first 20 s): frame time p95`,
      `${s.p95.toFixed(1)} ms (${s.frames} frames, longest ${ms(s.longest)})`,
      "≤ 20 ms",
      s.p95 <= 20,
    );
  const [all, windowed] = [0, 1].map((k) =>
    [400, 100, 0].map((step) => `${emptyRun.plain[step][k].toFixed(1)}`).join(" / "),
  );
  report(
    "the yardsticks: the same window scrolling 3,000 plain rows at 400 / 100 / 0 px a frame (0: the frames' own cadence), frame time p95",
    `all drawn ${all} ms; windowed by a plain script ${windowed} ms`,
    "",
    null,
  );
  report(
    "Done scrolled to the end shows its oldest action (jumping there when the minute ran out)",
    bigRunOut.scrollDone.shown ? "yes" : "no",
    "yes",
    bigRunOut.scrollDone.shown,
  );
  const rssRatio =
    bigRunOut.rss && emptyRun.rss ? bigRunOut.rss / emptyRun.rss : null;
  report(
    "web process resident memory (10,000) vs empty",
    `${bigRunOut.rss ? mib(bigRunOut.rss) : "—"} vs ${emptyRun.rss ? mib(emptyRun.rss) : "—"} = ${rssRatio ? rssRatio.toFixed(2) : "—"}×`,
    "≤ 2×",
    rssRatio !== null && rssRatio <= 2,
  );
  const l = bigRunOut.list;
  report(
    "list_actions from the page (the answer Today draws from)",
    `${ms(l.call)} for ${l.count} actions, ${(l.bytes / 1e6).toFixed(1)} MB; JSON.parse alone ${ms(l.parse)}`,
    "",
    null,
  );
  if (bigRunOut.problems.length)
    console.log("page problems:", bigRunOut.problems);
}

try {
  const runs = Number(opt.runs);
  const empty = await template(0);
  const big = await template(10_000);

  const emptyStart = await starts(empty, EMPTY_TODAY, runs);
  const bigStart = await starts(big, readyTitle(1), runs, { bare: true });
  const clicksOnly = opt.clicks;
  const emptyRun = clicksOnly ? null : await session(empty, { first: EMPTY_TODAY, circle: false });
  const plainCircles = await plainRowCircles(false);
  const windowedCircles = await plainRowCircles(true);
  const bigRunOut = await session(big, {
    first: readyTitle(1),
    inbox: inboxTitle(1),
    done: doneTitle(1),
    oldest: doneTitle(5000),
    clicksOnly,
  });

  const ratio =
    bigStart.wall && emptyStart.wall ? bigStart.wall / emptyStart.wall : null;
  report(
    "start to Today's first row (10,000) vs Today (empty)",
    `${ms(bigStart.wall)} vs ${ms(emptyStart.wall)} = ${ratio ? ratio.toFixed(2) : "—"}×` +
      ` (in the page ${ms(bigStart.page)} vs ${ms(emptyStart.page)})`,
    "≤ 1.3×",
    ratio !== null && ratio <= 1.3,
  );
  const bareRatio =
    bigStart.wall && bigStart.bare ? bigStart.wall / bigStart.bare : null;
  report(
    "start to Today's first row (10,000) vs the bare window's start (alternated)",
    `${ms(bigStart.wall)} vs ${ms(bigStart.bare)} = ${bareRatio ? bareRatio.toFixed(2) : "—"}×`,
    "≤ 2×",
    bareRatio !== null && bareRatio <= 2,
  );
  // A click acts when it ends (the circle's change, a link's navigation): timed from the click,
  // with the press beside it. The menu opens on the press: timed from the press.
  const fromClick = (r) => `${ms(r.fromClick)} (from the press ${ms(r.ms)})`;
  const clicks = (rs, key) => {
    const m = median(rs.map((r) => r[key]));
    return {
      m,
      text: `${ms(m)}, median of ${rs.length} (each ${rs.map((r) => ms(r[key])).join(", ")})`,
    };
  };
  const circles = clicks(bigRunOut.circles, "fromClick");
  report(
    "row circle click until the row has left Today (from the click)",
    circles.text,
    "≤ 100 ms",
    circles.m <= 100,
  );
  // Against the bare window's plain rows: all 10,000 in its page, and only those in view.
  for (const [what, rs] of [
    ["10,000 plain rows all in its page", plainCircles],
    ["10,000 plain rows windowed by a plain script", windowedCircles],
  ]) {
    const plain = clicks(rs, "fromClick");
    report(
      `row circle vs the bare window's plain row (${what}, from the click)`,
      `${ms(circles.m)} vs ${plain.text} = ${(circles.m / plain.m).toFixed(2)}×`,
      "≤ 2×",
      circles.m / plain.m <= 2,
    );
  }
  const menus = clicks(bigRunOut.menus, "ms");
  report(
    "opening the row menu (from the press)",
    menus.text,
    "≤ 100 ms",
    menus.m <= 100,
  );
  for (const [name, r] of clicksOnly ? [] : [
    ["收件箱", bigRunOut.inbox],
    ["已完成", bigRunOut.done],
  ])
    report(
      `sidebar ${name} until its first row`,
      fromClick(r),
      "≤ 300 ms",
      r.fromClick <= 300,
    );
  report(
    "longest frame gap in the 5 s after the first row (start runs)",
    ms(bigStart.gap),
    "no task over 200 ms",
    bigStart.gap !== null && bigStart.gap - 17 <= 200,
  );
  report(
    `longest frame gap of the driven run (${clicksOnly ? "clicks" : "clicks, pages, scrolling"})`,
    `${ms(bigRunOut.longest)} (${Object.entries(bigRunOut.gaps)
      .filter(([k]) => k !== "before the first row")
      .map(([k, v]) => `${k} ${ms(v)}`)
      .join(", ")})`,
    "no task over 200 ms",
    bigRunOut.longest - 17 <= 200,
  );
  if (!clicksOnly) reportPages(bigRunOut, emptyRun);

  const bigN = clicksOnly ? 0 : Number(opt.big);
  if (bigN > 0) {
    const b = await bigRun(bigN);
    report(
      `${bigN} actions: start to Today's first row`,
      `${ms(b.start.wall)} (in the page ${ms(b.start.page)}); longest frame gap after it ${ms(b.start.gap)}`,
      "opens",
      b.start.wall !== null,
    );
    report(
      `${bigN} actions: circle click, 收件箱, 已完成`,
      `${fromClick(b.circle)}, ${fromClick(b.inbox)}, ${fromClick(b.done)}; the change saved: ${b.saved ? "yes" : "no"}`,
      "works",
      !!b.saved,
    );
    report(
      `${bigN} actions: Done to the end`,
      `p95 ${b.scrollDone.p95.toFixed(1)} ms over ${b.scrollDone.frames} frames, oldest shown: ${b.scrollDone.shown ? "yes" : "no"}`,
      "works",
      b.scrollDone.shown,
    );
    report(
      `${bigN} actions: web process resident memory`,
      b.rss ? mib(b.rss) : "—",
      "",
      null,
    );
  }

  const width = Math.max(...rows.map((r) => r[0].length));
  console.log("");
  for (const [what, figure, goal, verdict] of rows)
    console.log(
      `${what.padEnd(width)}  ${figure}${goal ? `   [goal ${goal}${verdict ? `: ${verdict}` : ""}]` : ""}`,
    );
  console.log(
    `\nstart runs (wall ms): empty ${emptyStart.all.map((r) => Math.round(r.wall)).join(", ")}; ` +
      `10,000 ${bigStart.all.map((r) => Math.round(r.wall)).join(", ")}; ` +
      `bare window ${bigStart.bareAll.map((t) => (t === null ? "failed" : Math.round(t))).join(", ")}`,
  );
} finally {
  rmSync(work, {
    recursive: true,
    force: true,
    maxRetries: 5,
    retryDelay: 200,
  });
}
