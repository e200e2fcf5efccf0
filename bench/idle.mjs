// The window at rest: how often the program's processes wake, beside a bare WebKitGTK window
// showing the same page, alternated in one run under one X server. Run through bench/idle.sh;
// see bench/README.md.
//
//   node bench/idle.mjs --build build-release [--actions 10000] [--rounds 2] [--seconds 60]
//
// Each start is left alone until its processes have settled, then its threads' voluntary
// context switches (each one a thread going to sleep after it woke) are counted over the window
// of time (a thread that ends within it takes its count along): the program itself, its web process and its network process, beside the bare
// window's three. The program shows Today on a database of `actions` top-level actions.
import { spawn } from "node:child_process";
import { cpSync, mkdirSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { processes, statusOf } from "./processes.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const { values: opt } = parseArgs({
  options: {
    build: { type: "string", default: "build-release" },
    actions: { type: "string", default: "10000" },
    rounds: { type: "string", default: "2" },
    seconds: { type: "string", default: "60" },
    settle: { type: "string", default: "20" },
  },
});
const build = resolve(root, opt.build);
process.env.KELMORA_BRIDGE = join(build, "tests/bridge/kelmora-test-bridge");
const { makeBigDatabase } = await import("../tests/e2e/window/big_database.mjs");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const work = mkdtempSync(join(tmpdir(), "kelmora-idle-"));

const field = (status, name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, "m").exec(status)?.[1] ?? 0);

// The voluntary context switches of each thread of a process so far, by thread id, with the
// thread's name.
function switches(pid) {
  const out = new Map();
  let tids = [];
  try {
    tids = readdirSync(`/proc/${pid}/task`);
  } catch {
    return out;
  }
  for (const tid of tids) {
    const status = statusOf(pid, tid);
    out.set(tid, { count: field(status, "voluntary_ctxt_switches"), name: /^Name:\s+(.*)$/m.exec(status)?.[1] ?? "?" });
  }
  return out;
}

// The switches since `before`: of the threads that lived on, those since; of threads started
// meanwhile, all of theirs (a thread that ended meanwhile takes its own along). With the
// threads' names, those that woke at all, the most first.
function since(before, after) {
  let n = 0;
  const byName = new Map();
  for (const [tid, { count, name }] of after) {
    const woke = count - (before.get(tid)?.count ?? 0);
    n += woke;
    if (woke > 0) byName.set(name, (byName.get(name) ?? 0) + woke);
  }
  return { n, threads: [...byName].sort((a, b) => b[1] - a[1]) };
}

async function atRest(command, args, env) {
  const child = spawn(command, args, { env: { ...process.env, ...env }, stdio: "ignore" });
  try {
    let procs;
    for (let i = 0; ; i++) {
      procs = processes(child.pid);
      if (procs.web && procs.network) break;
      if (child.exitCode !== null || i > 300) throw new Error(`${command} did not start its web process`);
      await sleep(100);
    }
    await sleep(Number(opt.settle) * 1000);
    const before = Object.fromEntries(Object.entries(procs).map(([k, p]) => [k, switches(p)]));
    const load = loadavg()[0];
    const t0 = performance.now();
    await sleep(Number(opt.seconds) * 1000);
    const s = (performance.now() - t0) / 1000;
    const out = { load, threads: {} };
    for (const [k, p] of Object.entries(procs)) {
      const { n, threads } = since(before[k], switches(p));
      out[k] = n / s;
      out.threads[k] = threads.map(([name, woke]) => `${name} ${woke}`).join(", ");
    }
    out.all = out.program + out.web + out.network;
    return out;
  } finally {
    child.kill("SIGTERM");
    await new Promise((r) => (child.exitCode !== null ? r() : child.once("exit", r)));
  }
}

const actions = Number(opt.actions);
const template = join(work, "template");
if (actions > 0) await makeBigDatabase(template, actions);
else mkdirSync(template);

async function program() {
  const home = mkdtempSync(join(work, "run-"));
  for (const d of ["config", "cache", "runtime"]) mkdirSync(join(home, d), { mode: 0o700 });
  cpSync(template, join(home, "data"), { recursive: true });
  try {
    return await atRest(join(build, "kelmora"), [], {
      XDG_DATA_HOME: join(home, "data"),
      XDG_CONFIG_HOME: join(home, "config"),
      XDG_CACHE_HOME: join(home, "cache"),
      XDG_RUNTIME_DIR: join(home, "runtime"),
      HOME: home,
      LANG: "C.UTF-8",
    });
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
}

const bare = () =>
  atRest(join(build, "bench/kelmora_bare_window"), [join(root, "ui/dist"), "--stay"], {});

const runs = { program: [], bare: [] };
try {
  for (let r = 0; r < Number(opt.rounds); r++) {
    for (const [name, start] of [["program", program], ["bare", bare]]) {
      runs[name].push(await start());
      // Which threads woke, by name, and how often in the window of time.
      const { threads } = runs[name].at(-1);
      console.log(`round ${r + 1}, ${name}: ${Object.entries(threads).map(([k, t]) => `${k}: ${t || "none"}`).join("; ")}`);
    }
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const per = (list, k) => median(list.map((x) => x[k]));
const f = (x) => x.toFixed(2);
console.log(`at rest, ${actions} actions, ${opt.seconds} s after ${opt.settle} s, median of ${opt.rounds}; wake-ups a second`);
console.log(`load average at the start of each window: ${[...runs.program, ...runs.bare].map((x) => x.load.toFixed(1)).join(", ")}`);
for (const k of ["program", "web", "network", "all"])
  console.log(`  ${k.padEnd(8)} ${f(per(runs.program, k)).padStart(7)}  bare ${f(per(runs.bare, k)).padStart(7)}`);
const ratio = per(runs.program, "all") / per(runs.bare, "all");
console.log(`all three vs the bare window: ${f(ratio)}x (goal: at most 1.25x) ${ratio <= 1.25 ? "met" : "MISSED"}`);
