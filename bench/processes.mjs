// A process's own figures from /proc: its status, its WebKit children, its CPU time so far.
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
