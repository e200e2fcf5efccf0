// The program's web process and its memory, and the floor of a series of samples: shared by the
// benchmarks that follow the web process's memory over repeated use (day.mjs, style_memory.mjs).
import { readFileSync, readdirSync } from "node:fs";

export const mib = (kb) => kb / 1024;

// The web process (a child of the program named WebKitWebProcess), or null.
export function webProcess(pid) {
  for (const d of readdirSync("/proc").filter((n) => /^\d+$/.test(n))) {
    let status;
    try {
      status = readFileSync(`/proc/${d}/status`, "utf8");
    } catch {
      continue;
    }
    if (new RegExp(`^PPid:\\s+${pid}$`, "m").test(status) && /^Name:\s+WebKitWebProces/m.test(status)) return Number(d);
  }
  return null;
}

// Its resident memory and its proportional share (PSS), in KiB.
export function memoryOf(pid) {
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(text)?.[1] ?? NaN);
  return { rss: field("Rss"), pss: field("Pss") };
}

// The least-squares slope of ys over xs.
export function slope(xs, ys) {
  const n = xs.length;
  const mx = xs.reduce((a, b) => a + b, 0) / n;
  const my = ys.reduce((a, b) => a + b, 0) / n;
  let num = 0;
  let den = 0;
  for (let i = 0; i < n; i++) {
    num += (xs[i] - mx) * (ys[i] - my);
    den += (xs[i] - mx) ** 2;
  }
  return num / den;
}

// The lowest sample of each `block` samples from `from` on (what the engine could not give
// back), for blocks at least half full: [{ at, pss, rss }] with `at` the block's first `c`.
export function floors(samples, from, block) {
  const out = [];
  const after = samples.filter((s) => s.c >= from);
  for (let at = from; at < from + after.length; at += block) {
    const part = after.filter((s) => s.c >= at && s.c < at + block);
    if (part.length >= block / 2)
      out.push({ at, pss: Math.min(...part.map((s) => s.pss)), rss: Math.min(...part.map((s) => s.rss)) });
  }
  return out;
}
