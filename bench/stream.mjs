// A streamed report beside the bare WebKitGTK window drawing the same text at the same pace, in
// one run under one X server: first on the quiet machine, then with a busy load this script
// starts (plain busy loops, one a core it may use, unless --load says how many) and stops.
// Run through bench/stream.sh; see bench/README.md.
//
//   node bench/stream.mjs --build build-release [--before build-before] [--rounds 2] [--load N]
//
// The program's figures are bench/responsive.mjs's stream (its worker, BENCH_ONLY=stream): the
// paced stream's frames a second, clicks and the CPU it took (the program's and its web
// process's), and the unpaced stream's time until its last line shows against the service's send
// time. The bare window (bare_window.cpp --stream) gets the
// same 30,000 characters, 200 every 100 ms, each piece a call into its web process, and a click
// every 1.5 s through the X server; its CPU is sampled while it streams.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { availableParallelism, loadavg, tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { cpuShare, windowCpu } from "./processes.mjs";
import { REPORT_END, reportText } from "./report_text.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const { values: opt } = parseArgs({
  options: {
    build: { type: "string", default: "build-release" },
    before: { type: "string" },
    rounds: { type: "string", default: "2" },
    load: { type: "string", default: String(availableParallelism()) },
  },
});

const work = mkdtempSync(join(tmpdir(), "kelmora-stream-"));
const textFile = join(work, "report.md");
writeFileSync(textFile, `${reportText(30_000)}\n\n${REPORT_END}`);

// `watch(pid)`, if given, is called with the child's process id as it starts.
function run(command, args, env, pick, watch) {
  return new Promise((done, fail) => {
    const p = spawn(command, args, { env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "inherit"] });
    watch?.(p.pid);
    let text = "";
    p.stdout.on("data", (d) => (text += d));
    p.once("error", fail);
    p.once("exit", (code) => {
      const found = pick(text);
      if (code !== 0 || !found) fail(new Error(`${command} ended with ${code}:\n${text}`));
      else done(JSON.parse(found));
    });
  });
}

const lastJson = (text) => text.trim().split("\n").filter((l) => l.startsWith("{")).at(-1);

async function program(build) {
  const out = await run(
    process.execPath,
    [join(root, "bench/responsive.mjs"), "--worker", "--build", build],
    { BENCH_ONLY: "stream", BENCH_NO_READING: "1" },
    lastJson,
  );
  const st = out.stream;
  return {
    fps: st.pacedFps,
    clicks: st.clicks,
    cpu: st.pacedCpu,
    shown: st.shownMs / st.sendMs,
    sendMs: st.sendMs,
    shownMs: st.shownMs,
  };
}

async function bare() {
  // Its CPU over the stream: sampled until it ends by itself, from 2 s after its start (its page
  // has loaded and the pieces come) to the last sample before its end.
  let pid = null;
  const samples = [];
  const sampler = setInterval(() => {
    const s = pid && windowCpu(pid);
    if (s && s.program !== null && s.web !== null) samples.push(s);
  }, 200);
  const started = performance.now();
  let out;
  try {
    out = await run(
      join(resolve(root, opt.build), "bench/kelmora_bare_window"),
      ["--stream", textFile, "200", "100"],
      {},
      (text) => /^bare stream: (.*)$/m.exec(text)?.[1],
      (p) => (pid = p),
    );
  } finally {
    clearInterval(sampler);
  }
  const from = samples.find((s) => s.at - started >= 2000) ?? samples[0];
  const cpu = cpuShare(from, samples.at(-1));
  // From the first frame that shows text to the one that shows all of it, as for the program.
  const total = out.frames.at(-1)[1];
  const moving = out.frames.slice(out.frames.findIndex(([, n]) => n > 0));
  const last = moving.findIndex(([, n]) => n === total);
  const fps = (last * 1000) / (moving[last][0] - moving[0][0]);
  return { fps, clicks: out.clicks, cpu };
}

// Busy loops, each a process of its own at the same priority as everything else.
function busy(n) {
  const loops = [];
  for (let i = 0; i < n; i++) loops.push(spawn("sh", ["-c", "while :; do :; done"], { stdio: "ignore" }));
  return () => {
    for (const p of loops) p.kill("SIGKILL");
    return Promise.all(loops.map((p) => (p.exitCode !== null || p.signalCode !== null ? null : new Promise((r) => p.once("exit", r)))));
  };
}

const programs = [...(opt.before ? [["before", opt.before]] : []), ["after", opt.build]];
const rows = [];
try {
  for (const [load, loops] of [["quiet", 0], ["busy", Number(opt.load)]]) {
    const stop = busy(loops);
    try {
      for (let r = 0; r < Number(opt.rounds); r++) {
        for (const [name, build] of programs) {
          const la = loadavg()[0];
          // A run that fails (a wait of the driver ran out on a loaded machine) is reported as
          // such, and the others go on.
          const row = { load, name, la };
          try {
            row.p = await program(resolve(root, build));
            row.b = await bare();
          } catch (e) {
            row.failed = String(e.message).split("\n").find((l) => /Error/.test(l)) ?? String(e.message).split("\n")[0];
          }
          rows.push(row);
          console.log(JSON.stringify(row));
        }
      }
    } finally {
      await stop();
    }
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}

const ms = (x) => `${Math.round(x)} ms`;
const verdict = (ok) => (ok ? "met" : "MISSED");
const cpuText = (c) => `${c.program.toFixed(2)} and its web process ${c.web.toFixed(2)}`;
console.log(`\nbusy load: ${opt.load} busy loops on the cores this run may use`);
for (const { load, name, la, p, b, failed } of rows) {
  if (failed) {
    console.log(`${load} (load average ${la.toFixed(1)}), ${name}: failed: ${failed}`);
    continue;
  }
  const ratio = p.fps / b.fps;
  const click = Math.max(...p.clicks);
  console.log(
    [
      `${load} (load average ${la.toFixed(1)}), ${name}:`,
      `  paced stream: ${p.fps.toFixed(1)} frames a second, the bare window ${b.fps.toFixed(1)} = ${ratio.toFixed(2)}×   [goal ≥ 0.5×: ${verdict(ratio >= 0.5)}]`,
      `  a click during it until its frame: ${p.clicks.map(ms).join(", ")}; the bare window ${b.clicks.map(ms).join(", ")}   [goal ≤ 200 ms: ${verdict(click <= 200)}]`,
      `  paced stream, the CPU a second (1 = a core): the program ${cpuText(p.cpu)}, the bare window ${cpuText(b.cpu)}`,
      `  unpaced stream shown after ${ms(p.shownMs)}, the service sent it in ${ms(p.sendMs)} = ${p.shown.toFixed(1)}×   [goal ≤ 3×: ${verdict(p.shown <= 3)}]`,
    ].join("\n"),
  );
}
