// The real window as a screen reader reads it and a keyboard walks it, through AT-SPI (what
// every Linux screen reader reads; tests/desktop/atspi_tree.py): each control of a row names the
// action it acts on, the done control is a check box that says whether the action is done, the
// first stop of the Tab key is the link past the sidebar, no stop is nameless, a list is one
// stop walked with the arrows, and a row's menu is a menu with its items.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { Key, ProgramWindow, root } from "./harness.mjs";

// The AT-SPI reader of one program: each ask() sends a command and answers its line of JSON,
// or null when the reader ended first (AT-SPI's client library ends the process when the
// accessibility bus is slow to answer, as on a loaded machine); the next ask() starts a new one.
function startReader(pid) {
  let reader = null;
  const start = () => {
    const child = spawn("/usr/bin/python3", [join(root, "tests/desktop/atspi_tree.py"), String(pid)], {
      stdio: ["pipe", "pipe", "inherit"],
    });
    const self = { child, waiting: [], ended: false };
    child.stdout.setEncoding("utf8");
    let text = "";
    child.stdout.on("data", (d) => {
      text += d;
      for (let end = text.indexOf("\n"); end >= 0; end = text.indexOf("\n")) {
        const line = text.slice(0, end);
        text = text.slice(end + 1);
        self.waiting.shift()?.(JSON.parse(line));
      }
    });
    child.stdin.on("error", () => {});
    child.once("exit", () => {
      self.ended = true;
      for (const resolve of self.waiting.splice(0)) resolve(null);
    });
    return self;
  };
  return {
    ask(command) {
      if (!reader || reader.ended) reader = start();
      const r = reader;
      return new Promise((resolve) => {
        r.waiting.push(resolve);
        r.child.stdin.write(`${command}\n`);
      });
    },
    stop() {
      reader?.child.stdin.end();
      reader?.child.kill();
    },
  };
}

// Every node of a tree, depth first.
function* nodes(tree) {
  if (!tree) return;
  yield tree;
  for (const c of tree.children) yield* nodes(c);
}
const findNode = (tree, test) => [...nodes(tree)].find(test);
const named = (role, name) => (n) => n.role === role && n.name === name;

describe("the real window through a screen reader's eyes", () => {
  let w;
  let reader;
  const titles = ["写周报", "订机票", "约牙医"];

  before(async () => {
    w = await ProgramWindow.start();
    await w.find("heading", "今天");
    for (const title of titles) await w.invoke("create_action", { input: { title } });
    reader = startReader(w.pid);
  });

  after(async () => {
    reader?.stop();
    await w?.stop();
  });

  // The tree once `check` finds what it looks for in it (the page draws and the tree follows).
  const treeWith = (check, what) =>
    w.eventually(async () => {
      const tree = await reader.ask("tree");
      return check(tree) && tree;
    }, what);
  // What holds the focus: its role and name (the innermost of the focused path).
  const focused = async () => (await reader.ask("focused"))?.at(-1) ?? null;
  const focusedIs = (role, name) =>
    w.eventually(async () => {
      const f = await focused();
      return f && f.role === role && f.name === name && f;
    }, `the focus on the ${role} "${name}"`);

  test("a row's controls name their action; the done check box is checked once it is done", async () => {
    await w.go("/inbox");
    await w.find("listitem", titles[0]);
    const tree = await treeWith(
      (t) => findNode(t, named("check box", `标记为完成：${titles[0]}`)),
      "the row's check box",
    );
    const item = findNode(tree, named("list item", titles[0]));
    assert.ok(item, "the row is a list item named by its title");
    const controls = [...nodes(item)].filter((n) => n.states.includes("focusable"));
    const byName = Object.fromEntries(controls.map((n) => [n.name, n]));
    for (const [role, name] of [
      ["article", titles[0]],
      ["check box", `标记为完成：${titles[0]}`],
      ["push button", `拖动排序: ${titles[0]}`],
    ])
      assert.equal(byName[name]?.role, role, `${name} in ${JSON.stringify(controls.map((n) => [n.role, n.name]))}`);
    // The menu and the date open something: whatever role the engine gives them, their names
    // say it, and none is the bare word of another row.
    assert.ok(byName[`更多操作：${titles[0]}`], "the menu button");
    assert.ok(byName[`截止日期：未设置（${titles[0]}）`], "the due date");
    assert.ok(!byName[`标记为完成：${titles[0]}`].states.includes("checked"));
    for (const n of controls) assert.ok(n.name.trim(), `a nameless ${n.role} in the row`);

    await w.click("checkbox", `标记为完成：${titles[0]}`);
    await w.eventually(
      async () => (await w.invoke("get_action", { id: 1 })).status === "done",
      "the action done",
    );
    await w.go("/done");
    const done = await treeWith(
      (t) => findNode(t, named("check box", `标记为完成：${titles[0]}`)),
      "the done row's check box",
    );
    const box = findNode(done, named("check box", `标记为完成：${titles[0]}`));
    assert.ok(box.states.includes("checked"), JSON.stringify(box));
    assert.deepEqual(await w.problems(), []);
  });

  test("Tab: the link past the sidebar first, then one stop for the list; the arrows walk it", async () => {
    await w.go("/inbox");
    const open = titles.slice(1);
    await w.find("listitem", open[0]);
    await w.session.executeScript("document.activeElement?.blur(); window.focus();");
    await w.press(Key.TAB);
    await focusedIs("link", "跳到主要内容");

    // Every stop of the Tab key once round the page, until the link comes back.
    const stops = [];
    for (let i = 0; i < 60; i++) {
      await w.press(Key.TAB);
      const before = stops.at(-1);
      const f = await w.eventually(async () => {
        const now = await focused();
        return now && (!before || now.name !== before.name || now.role !== before.role) && now;
      }, "the focus to move on");
      if (f.role === "link" && f.name === "跳到主要内容") break;
      stops.push(f);
    }
    assert.ok(stops.length > 5 && stops.length < 60, JSON.stringify(stops));
    for (const s of stops) assert.ok(s.name.trim(), `a nameless stop: ${JSON.stringify(s)}`);
    const rows = stops.filter((s) => s.role === "article");
    assert.deepEqual(
      rows.map((s) => s.name),
      [open[0]],
      `one stop for the list: ${JSON.stringify(stops.map((s) => [s.role, s.name]))}`,
    );

    // Round the page, the link again; it takes the focus past the sidebar, into the page.
    await focusedIs("link", "跳到主要内容");
    await w.press(Key.ENTER);
    await w.press(Key.TAB);
    const inPage = await w.eventually(async () => {
      const f = await focused();
      return f && f.name !== "跳到主要内容" && f;
    }, "the focus past the link");
    // (The sidebar's last stop is its settings link.)
    assert.equal(inPage.name, stops[stops.findIndex((s) => s.name === "设置") + 1].name);

    // The arrows inside the list: down and up between rows, right into the row's controls.
    await w.click("article", open[0]);
    await focusedIs("article", open[0]);
    await w.press(Key.ARROW_DOWN);
    await focusedIs("article", open[1]);
    await w.press(Key.ARROW_UP);
    await focusedIs("article", open[0]);
    await w.press(Key.ARROW_RIGHT);
    await focusedIs("push button", `拖动排序: ${open[0]}`);
    await w.press(Key.ARROW_RIGHT);
    await focusedIs("check box", `标记为完成：${open[0]}`);
    await w.press(Key.ARROW_LEFT);
    await w.press(Key.ARROW_LEFT);
    await focusedIs("article", open[0]);

    // Shift+F10 opens the row's menu: a menu with its items, the focus in it; Escape closes it.
    await w.press(Key.SHIFT, Key.F10);
    const menu = await treeWith((t) => findNode(t, (n) => n.role === "menu"), "the row's menu");
    const items = [...nodes(findNode(menu, (n) => n.role === "menu"))].filter((n) => n.role === "menu item");
    assert.ok(items.some((n) => n.name === "标记可行动"), JSON.stringify(items.map((n) => n.name)));
    await w.press(Key.ESCAPE);
    await treeWith((t) => !findNode(t, (n) => n.role === "menu"), "the menu closed");

    // Space marks the focused row done.
    await w.click("article", open[1]);
    await focusedIs("article", open[1]);
    await w.press(Key.SPACE);
    await w.eventually(
      async () => (await w.invoke("list_actions", { filter: null })).find((a) => a.title === open[1])?.status === "done",
      "the row done by the space bar",
    );
    assert.deepEqual(await w.problems(), []);
  });
});

