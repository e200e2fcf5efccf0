// The web process's memory over many changes of one kind of style, in the real window on the
// Inbox of 10,000 actions: which changes WebKit keeps memory for. Each kind in a start of its own,
// one after the other under one X server. Run through bench/style_memory.sh; see bench/README.md.
//
//   node bench/style_memory.mjs --build build-release [--rounds 300]
//
// A round: ten times a change made and taken back, each followed by a drawn frame; after each
// round the web process's resident memory. The figures: after a warm-up of 50 rounds, the lowest
// sample of each 50 (the floor) and its rise per 1,000 changes made and taken back, and the median
// round's growth per 1,000 changes (what is kept between the engine's releases), and the peak.
import { cpSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { runWorker } from "./worker.mjs";
import { floors, memoryOf, mib, slope, processes } from "./processes.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const { values: opt } = parseArgs({
  options: {
    build: { type: "string", default: "build-release" },
    rounds: { type: "string", default: "300" },
    kind: { type: "string" },
    data: { type: "string" },
    worker: { type: "boolean", default: false },
  },
});
const WARMUP = 50;
const BLOCK = 50;
const CHANGES = 10;

// What is changed, on which element, and how: [name, element, make, take back].
const KINDS = {
  "root-variable": ["a custom property in the root's inline style", "html", 'el.style.setProperty("--probe", "61px")', 'el.style.removeProperty("--probe")'],
  "main-variable": ["a custom property in the inline style of <main>", "main", 'el.style.setProperty("--probe", "61px")', 'el.style.removeProperty("--probe")'],
  "button-variable": ["a custom property in one button's inline style", "button", 'el.style.setProperty("--probe", "61px")', 'el.style.removeProperty("--probe")'],
  "main-class-variable": ["a class on <main> whose rule sets a custom property (shadow-lg)", "main", 'el.classList.add("shadow-lg")', 'el.classList.remove("shadow-lg")'],
  "root-color": ["an inherited property (color) in the root's inline style", "html", 'el.style.setProperty("color", "rgb(1, 2, 3)")', 'el.style.removeProperty("color")'],
  "body-attribute": ["an attribute on the body", "body", 'el.setAttribute("data-probe", "1")', 'el.removeAttribute("data-probe")'],
};

// ---- One kind (the worker): prints its samples as one JSON line ----

async function measure() {
  process.env.KELMORA_PROGRAM = join(resolve(root, opt.build), "kelmora");
  const { ProgramWindow } = await import("../tests/e2e/window/harness.mjs");
  const [, selector, make, undo] = KINDS[opt.kind];
  const w = await ProgramWindow.start({ prepare: async (dataHome) => cpSync(opt.data, dataHome, { recursive: true }) });
  const samples = [];
  try {
    await w.go("/inbox");
    await w.find("listitem", /^想法 \d+/);
    const web = processes(w.pid).web;
    if (!web) throw new Error("no web process under the program");
    const script = `
      const done = arguments[arguments.length - 1];
      const el = document.querySelector(${JSON.stringify(selector)});
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      (async () => {
        for (let i = 0; i < ${CHANGES}; i++) {
          ${make};
          await frame();
          ${undo};
          await frame();
        }
        done();
      })();`;
    for (let c = 0; c < Number(opt.rounds); c++) {
      await w.session.executeAsyncScript(script);
      samples.push({ c, ...memoryOf(web) });
    }
  } finally {
    await w.stop();
  }
  return { samples };
}

if (opt.worker) {
  console.log(JSON.stringify(await measure()));
  process.exit(0);
}

// ---- Each kind in a worker process of its own ----

const work = mkdtempSync(join(tmpdir(), "kelmora-style-"));
try {
  const build = resolve(root, opt.build);
  process.env.KELMORA_BRIDGE = join(build, "tests/bridge/kelmora-test-bridge");
  const { makeBigDatabase } = await import("../tests/e2e/window/big_database.mjs");
  const data = join(work, "data");
  mkdirSync(data);
  await makeBigDatabase(data, 10_000);
  const load = [loadavg()[0]];
  const lines = [];
  for (const [kind, [name]] of Object.entries(KINDS)) {
    const { samples } = await runWorker(fileURLToPath(import.meta.url), ["--build", build, "--data", data, "--kind", kind, "--rounds", opt.rounds]);
    load.push(loadavg()[0]);
    const f = floors(samples, WARMUP, BLOCK);
    // Per 1,000 changes: a round is CHANGES of them.
    const rise = (key) => (f.length >= 2 ? slope(f.map((x) => x.at), f.map((x) => mib(x[key]))) * (1000 / CHANGES) : NaN);
    // The median round's growth: where the engine gives memory back in steps (the floors jump
    // down), what it keeps between them.
    const steps = samples.slice(WARMUP + 1).map((s, i) => s.rss - samples[WARMUP + i].rss).sort((a, b) => a - b);
    const median = steps[Math.floor(steps.length / 2)] ?? NaN;
    lines.push(
      `${name}: floor ${f.map((x) => mib(x.rss).toFixed(0)).join(" → ")} MiB RSS, ` +
        `${rise("rss").toFixed(1)} MiB RSS (${rise("pss").toFixed(1)} PSS) per 1,000 changes; ` +
        `the median round ${mib(median * (1000 / CHANGES)).toFixed(1)} MiB per 1,000; peak ${mib(Math.max(...samples.map((s) => s.rss))).toFixed(0)} MiB`,
    );
    console.log(lines.at(-1));
  }
  console.log(`\nload average ${Math.min(...load).toFixed(1)}–${Math.max(...load).toFixed(1)}; ${opt.rounds} rounds of ${CHANGES} changes each`);
} finally {
  rmSync(work, { recursive: true, force: true });
}
