// Prints the failed tests of a TAP file (node's test runner) in short: the test's name, where it
// stands and the first lines of its error. Groups that failed only through their tests are left
// out. Usage: node tap_failures.mjs FILE.tap
import { readFileSync } from "node:fs";

const lines = readFileSync(process.argv[2], "utf8").split("\n");
const out = [];
for (let i = 0; i < lines.length; i++) {
  const head = /^(\s*)not ok \d+ - (.*)$/.exec(lines[i]);
  if (!head) continue;
  const indent = head[1].length;
  const block = [];
  let j = i + 1;
  for (; j < lines.length && !/^\s*\.\.\.$/.test(lines[j]); j++) block.push(lines[j].slice(indent + 2));
  i = j;
  if (block.some((l) => l.includes("failureType: 'subtestsFailed'"))) continue;
  const location = block.find((l) => l.startsWith("location:"))?.replace(/^location:\s*/, "") ?? "";
  const start = block.findIndex((l) => l.startsWith("error:"));
  const error = [];
  if (start >= 0) {
    const first = block[start].replace(/^error:\s*(\|-)?/, "").trim();
    if (first) error.push(first);
    for (let k = start + 1; k < block.length && /^\s/.test(block[k]) && error.length < 14; k++)
      error.push(block[k].trim());
  }
  out.push(`✖ ${head[2]} (${location})`, ...error.map((l) => `    ${l.replace(/\x1b\[[0-9;]*m/g, "")}`));
}
if (out.length) console.log(out.join("\n"));
