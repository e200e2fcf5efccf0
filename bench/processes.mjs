// A process's own figures from /proc: its status, its WebKit children, its CPU time so far, its
// memory; and the floor of a series of memory samples (day.mjs, style_memory.mjs).
import { readdirSync, readFileSync } from "node:fs";

export const statusOf = (pid, tid = pid) => {
  try {
    return readFileSync(`/proc/${pid}/task/${tid}/status`, "utf8");
  } catch {
    return "";
  }
};

// The process and its WebKit children, by their names.
export function processes(pid) {
  const found = { program: pid, web: null, network: null };
  for (const d of readdirSync("/proc").filter((n) => /^\d+$/.test(n))) {
    const status = statusOf(d);
    if (!new RegExp(`^PPid:\\s+${pid}$`, "m").test(status)) continue;
    if (/^Name:\s+WebKitWebProces/m.test(status)) found.web = Number(d);
    if (/^Name:\s+WebKitNetworkPr/m.test(status)) found.network = Number(d);
  }
  return found;
}

// The CPU time (user and system) of all of a process's threads so far, in seconds; null once it
// has ended. The kernel counts it in ticks of 1/100 s.
export function cpuSeconds(pid) {
  try {
    const fields = readFileSync(`/proc/${pid}/stat`, "utf8")
      .split(") ")[1]
      .split(" ");
    return (Number(fields[11]) + Number(fields[12])) / 100;
  } catch {
    return null;
  }
}

// The CPU time of a program and of its web process so far (bench/stream.mjs compares them over
// a stream).
export function windowCpu(pid) {
  const { web } = processes(pid);
  return {
    at: performance.now(),
    program: cpuSeconds(pid),
    web: web ? cpuSeconds(web) : null,
  };
}

// The CPU share of each of the two over the time between two samples (1 = one core's time).
export function cpuShare(a, b) {
  const s = (b.at - a.at) / 1000;
  return { program: (b.program - a.program) / s, web: (b.web - a.web) / s };
}

export const mib = (kb) => kb / 1024;

// A process's resident memory and its proportional share (PSS), in KiB, and the PSS split into
// its anonymous memory (the heaps), the pages of mapped files (libraries' code, which the kernel
// can take back and read in again) and shared memory (the painted tiles shared with the program).
export function memoryOf(pid) {
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(text)?.[1] ?? NaN);
  return { rss: field("Rss"), pss: field("Pss"), anon: field("Pss_Anon"), file: field("Pss_File"), shmem: field("Pss_Shmem") };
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
// back), for blocks at least half full: [{ at, pss, rss, … }] with `at` the block's first `c` and
// the lowest of each of memoryOf's figures.
export function floors(samples, from, block) {
  const out = [];
  const after = samples.filter((s) => s.c >= from);
  for (let at = from; at < from + after.length; at += block) {
    const part = after.filter((s) => s.c >= at && s.c < at + block);
    if (part.length >= block / 2) {
      const low = { at };
      for (const key of ["pss", "rss", "anon", "file", "shmem"]) low[key] = Math.min(...part.map((s) => s[key]));
      out.push(low);
    }
  }
  return out;
}
