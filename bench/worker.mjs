// Runs a benchmark script again as a worker process of its own (`--worker` and `args`) and
// answers the one JSON line it prints last, so that each program measured starts afresh.
import { spawn } from "node:child_process";

export function runWorker(script, args) {
  return new Promise((done, fail) => {
    const p = spawn(process.execPath, [script, "--worker", ...args], { stdio: ["ignore", "pipe", "inherit"] });
    let text = "";
    p.stdout.on("data", (d) => (text += d));
    p.once("error", fail);
    p.once("exit", (code) => {
      const line = text.trim().split("\n").at(-1);
      if (code !== 0 || !line?.startsWith("{")) fail(new Error(`the worker (${args.join(" ")}) ended with ${code}:\n${text}`));
      else done(JSON.parse(line));
    });
  });
}
