// A database of a long-used program, for the tests and benchmarks of long lists: for every
// 10,000 top-level actions, 3,000 ready ones spread over 30 projects, 2,000 in the inbox and 5,000
// done over the past year, and two subtasks under each. The file has the program's own schema:
// the test bridge's start-up creates it (with every migration), and sqlite3 then fills it in one
// transaction.
//
//   node tests/e2e/window/big_database.mjs DATA_HOME [ACTIONS]
//
// writes DATA_HOME/com.kelmora.app/kelmora.db (DATA_HOME is what XDG_DATA_HOME names).
import { spawn } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { root } from "./harness.mjs";

export const PROJECTS = 30;

// The parts of a database of `actions` top-level actions.
export function shapeOf(actions = 10_000) {
  if (!Number.isInteger(actions) || actions < 10 || actions % 10 !== 0)
    throw new Error(`the number of actions must be a multiple of 10, at least 10: ${actions}`);
  const ready = (actions * 3) / 10;
  const inbox = (actions * 2) / 10;
  const done = actions - ready - inbox;
  return { actions, ready, inbox, done, subtasks: actions * 2, projects: PROJECTS };
}

const pad = (column) => `printf('%05d', ${column})`;

// The titles the lists show: "行动 00001" (ready), "想法 00001" (inbox), "完成 00001" (done, the
// most recent first: "完成 <done>" is the oldest), "步骤 00001" (subtasks).
export const readyTitle = (i) => `行动 ${String(i).padStart(5, "0")}`;
export const inboxTitle = (i) => `想法 ${String(i).padStart(5, "0")}`;
export const doneTitle = (i) => `完成 ${String(i).padStart(5, "0")}`;

// One transaction of INSERT … SELECT over a counter: ids are given, so the subtasks can name
// their parents. Sort orders are sparse (step 1000) as the page keeps them; completion times
// are spread evenly over the 365 days before now, one second apart at the least.
export function fillSql(actions = 10_000) {
  const s = shapeOf(actions);
  const secondsPerDone = Math.floor((365 * 86_400) / s.done);
  const counter = (n) => `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${n})`;
  // The projects follow those the start-up made (its inbox project).
  const project = `(SELECT min(id) FROM projects WHERE name LIKE '项目 %') + (i - 1) % ${s.projects}`;
  const notes = `'把这件事拆开来做：先看一遍材料，再写下要点，最后和相关的人对一下时间。第 ' || i || ' 条。'`;
  return `
PRAGMA foreign_keys = ON;
BEGIN;
${counter(s.projects)}
INSERT INTO projects (name, project_type, color, sort_order)
SELECT '项目 ' || printf('%02d', i), 'active', '#d97706', i * 1000 FROM n;
${counter(s.ready)}
INSERT INTO actions (id, title, notes, project_id, status, energy_level, time_estimate, due_date,
  sort_order, created_at, updated_at)
SELECT i, '行动 ' || ${pad("i")}, ${notes}, ${project}, 'ready',
  CASE i % 3 WHEN 0 THEN 'high' WHEN 1 THEN 'medium' ELSE 'low' END, 15 + (i % 4) * 15,
  CASE WHEN i % 7 = 0 THEN date('now', '+' || (i % 30) || ' days') END,
  i * 1000, datetime('now', '-' || (i % 365) || ' days'), datetime('now', '-' || (i % 365) || ' days')
FROM n;
${counter(s.inbox)}
INSERT INTO actions (id, title, notes, status, sort_order, created_at, updated_at)
SELECT ${s.ready} + i, '想法 ' || ${pad("i")}, CASE WHEN i % 2 = 0 THEN ${notes} END, 'inbox', i * 1000,
  datetime('now', '-' || (i % 200) || ' days'), datetime('now', '-' || (i % 200) || ' days')
FROM n;
${counter(s.done)}
INSERT INTO actions (id, title, notes, project_id, status, completed_at, sort_order, created_at,
  updated_at)
SELECT ${s.ready + s.inbox} + i, '完成 ' || ${pad("i")}, ${notes}, ${project}, 'done',
  datetime('now', '-' || (i * ${secondsPerDone}) || ' seconds'), i * 1000,
  datetime('now', '-' || (i * ${secondsPerDone} + 86400) || ' seconds'),
  datetime('now', '-' || (i * ${secondsPerDone}) || ' seconds')
FROM n;
${counter(s.subtasks)}
INSERT INTO actions (id, title, parent_id, project_id, status, completed_at, sort_order)
SELECT ${s.actions} + i, '步骤 ' || ${pad("i")}, (i + 1) / 2, (SELECT project_id FROM actions WHERE id = (i + 1) / 2),
  CASE WHEN i % 2 = 0 THEN 'done' ELSE 'ready' END,
  CASE WHEN i % 2 = 0 THEN datetime('now', '-1 days') END, (i % 2) * 1000
FROM n;
COMMIT;
`;
}

const bridgePath = () => process.env.KELMORA_BRIDGE ?? join(root, "build/tests/bridge/kelmora-test-bridge");

// The program's own start-up makes the file: the bridge runs it on DATA_HOME, says it is
// listening once the schema is in place, and is ended.
export async function createSchema(dataHome) {
  const bridge = spawn(bridgePath(), [], {
    env: { ...process.env, XDG_DATA_HOME: dataHome },
    stdio: ["ignore", "pipe", "inherit"],
  });
  try {
    await new Promise((ready, fail) => {
      const timer = setTimeout(() => fail(new Error("the bridge did not start within 60 s")), 60_000);
      let out = "";
      bridge.stdout.setEncoding("utf8");
      bridge.stdout.on("data", (d) => {
        out += d;
        if (out.includes("listening on ")) {
          clearTimeout(timer);
          ready();
        }
      });
      bridge.once("exit", (code) => {
        clearTimeout(timer);
        fail(new Error(`the bridge ended with ${code} before it listened`));
      });
      bridge.once("error", fail);
    });
  } finally {
    if (bridge.exitCode === null) {
      const ended = new Promise((r) => bridge.once("exit", r));
      bridge.kill("SIGTERM");
      await ended;
    }
  }
}

export function sqlite(file, sql) {
  return new Promise((done, fail) => {
    const p = spawn("sqlite3", ["-bail", file], { stdio: ["pipe", "ignore", "pipe"] });
    let err = "";
    p.stderr.setEncoding("utf8");
    p.stderr.on("data", (d) => (err += d));
    p.once("error", fail);
    p.once("exit", (code) => (code === 0 ? done() : fail(new Error(`sqlite3 ended with ${code}: ${err}`))));
    p.stdin.end(sql);
  });
}

// Makes DATA_HOME/com.kelmora.app/kelmora.db with `actions` top-level actions; answers the file's
// path and the database's shape.
export async function makeBigDatabase(dataHome, actions = 10_000) {
  const shape = shapeOf(actions);
  mkdirSync(dataHome, { recursive: true });
  const file = join(dataHome, "com.kelmora.app", "kelmora.db");
  if (existsSync(file)) throw new Error(`${file} exists already`);
  await createSchema(dataHome);
  await sqlite(file, fillSql(actions));
  return { file, shape };
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? "").href) {
  const [dataHome, actions] = process.argv.slice(2);
  if (!dataHome) {
    console.error("usage: big_database.mjs DATA_HOME [ACTIONS]");
    process.exit(2);
  }
  const t0 = performance.now();
  const { file, shape } = await makeBigDatabase(resolve(dataHome), actions ? Number(actions) : undefined);
  console.log(`${file}: ${JSON.stringify(shape)} in ${Math.round(performance.now() - t0)} ms`);
}
