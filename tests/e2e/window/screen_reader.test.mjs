// The real window as a screen reader reads it and a keyboard walks it, through AT-SPI (what
// every Linux screen reader reads; tests/desktop/atspi_tree.py): each control of a row names the
// action it acts on, the done control is a check box that says whether the action is done, the
// first stop of the Tab key is the link past the sidebar, no stop is nameless, a list is one
// stop walked with the arrows, a button that opens a menu or a popover (read as a combo box)
// says in its name what it opens, and the menus are menus with their items.
//
// Each look walks the whole tree over the accessibility bus, object by object, which a loaded
// machine makes slow: every wait here waits for what it looks for, for LOOK_MS at most.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { Key, ProgramWindow, WAIT_MS, root } from "./harness.mjs";

const LOOK_MS = 4 * WAIT_MS;

// The AT-SPI reader of one program: each ask() sends a command and answers its line of JSON,
// or null when the reader ended first (it gives up when no accessibility bus answers); the next
// ask() starts a new one.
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
// A name that says what the button opens: what it shows or acts on, then in brackets (after the
// record it belongs to) what opens.
const SAYS_WHAT_IT_OPENS = /^[^（）]+（(?:[^（），]+，)?(?:打开|选择)[^（），]+）$/;
const brief = (n) => (n ? { role: n.role, name: n.name, states: n.states } : n);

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

  // A look, again and again until `check` holds for it; the last look is told on a timeout.
  // A look that could not be finished is null, and no answer yet.
  const lookUntil = async (look, check, what, tell = (v) => v) => {
    let last = null;
    try {
      return await w.eventually(
        async () => {
          last = await look();
          return last !== null && check(last) && last;
        },
        what,
        LOOK_MS,
      );
    } catch (e) {
      e.message += ` (last look: ${JSON.stringify(tell(last))})`;
      throw e;
    }
  };
  // The tree once `check` finds what it looks for in it (the page draws and the tree follows).
  const treeWith = (check, what) => lookUntil(() => reader.ask("tree"), check, what, () => "a tree");
  // What holds the focus: its role and name (the innermost of the focused path).
  const focused = async () => (await reader.ask("focused"))?.at(-1) ?? null;
  const focusUntil = (check, what) => lookUntil(focused, check, what, brief);
  const focusedIs = (role, name) =>
    focusUntil((f) => f.role === role && f.name === name, `the focus on the ${role} "${name}"`);

  // The menu's items once the tree holds a menu with all of `names` among its menu items (a
  // menu appears in the tree a little before its items do).
  const menuItems = (t) => [...nodes(findNode(t, (n) => n.role === "menu"))].filter((n) => n.role === "menu item");
  const menuWith = async (names, what) =>
    menuItems(await treeWith((t) => names.every((name) => menuItems(t).some((n) => n.name === name)), what));

  test("a row's controls name their action; the done check box is checked once it is done", async () => {
    await w.go("/inbox");
    await w.find("listitem", titles[0]);
    // The whole row: its first control and its last.
    const tree = await treeWith((t) => {
      const row = findNode(t, named("list item", titles[0]));
      return (
        findNode(row, named("check box", `标记为完成：${titles[0]}`)) &&
        findNode(row, (n) => n.name === `更多操作：${titles[0]}（打开操作菜单）`)
      );
    }, "the row with its controls");
    const item = findNode(tree, named("list item", titles[0]));
    const controls = [...nodes(item)].filter((n) => n.states.includes("focusable"));
    const byName = Object.fromEntries(controls.map((n) => [n.name, n]));
    for (const [role, name] of [
      ["article", titles[0]],
      ["check box", `标记为完成：${titles[0]}`],
      ["push button", `拖动排序: ${titles[0]}`],
    ])
      assert.equal(byName[name]?.role, role, `${name} in ${JSON.stringify(controls.map((n) => [n.role, n.name]))}`);
    // The menu and the date open something: whatever role the engine gives them, their names
    // say what, and none is the bare word of another row.
    assert.ok(byName[`更多操作：${titles[0]}（打开操作菜单）`], "the menu button");
    assert.ok(byName[`截止日期：未设置（${titles[0]}，打开日历）`], "the due date");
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

    // Every stop of the Tab key once round the page, until the link comes back. Each stop is
    // the focus once it has left the one before (the tree tells a move a while after the page).
    const stops = [];
    let before = { role: "link", name: "跳到主要内容" };
    for (let i = 0; i < 60; i++) {
      await w.press(Key.TAB);
      const from = before;
      before = await focusUntil((f) => f.name !== from.name || f.role !== from.role, `the focus to move on from ${from.name}`);
      if (before.role === "link" && before.name === "跳到主要内容") break;
      stops.push(before);
    }
    assert.ok(stops.length > 5 && stops.length < 60, JSON.stringify(stops));
    for (const s of stops) assert.ok(s.name.trim(), `a nameless stop: ${JSON.stringify(s)}`);
    const rows = stops.filter((s) => s.role === "article");
    assert.deepEqual(
      rows.map((s) => s.name),
      [open[0]],
      `one stop for the list: ${JSON.stringify(stops.map((s) => [s.role, s.name]))}`,
    );

    // Round the page, the link again; it takes the focus past the sidebar, into the page: the
    // next stop is the one after the sidebar's last (its settings link).
    await focusedIs("link", "跳到主要内容");
    const afterSidebar = stops[stops.findIndex((s) => s.name === "设置") + 1];
    assert.ok(afterSidebar, JSON.stringify(stops));
    await w.press(Key.ENTER);
    await w.press(Key.TAB);
    await focusedIs(afterSidebar.role, afterSidebar.name);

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
    await menuWith(["标记可行动"], "the row's menu");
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

  test("a button that opens a menu or a popover says what it opens; the menus are menus with their items", async () => {
    // Inbox with two rows and the detail panel open, as a user finds it; a project to choose.
    const [title, other] = [titles[1], "买咖啡豆"];
    await w.invoke("create_action", { input: { title: other } });
    await w.invoke("create_project", { input: { name: "工作" } });
    await w.go("/inbox");
    const row = await w.find("listitem", title);
    await (await row.findElement({ xpath: `.//*[normalize-space(text())='${title}']` })).click();
    await w.find("complementary", "任务详情");

    // The engine reads them as combo boxes; each name says what it opens, and none is another's.
    const rowMenu = (t) => `更多操作：${t}（打开操作菜单）`;
    const statusMenu = `更多操作：${title}（打开状态菜单）`;
    const projectMenu = "项目: 无项目（打开项目菜单）";
    const expected = [
      ...[title, other].flatMap((t) => [rowMenu(t), `截止日期：未设置（${t}，打开日历）`]),
      statusMenu,
      projectMenu,
      "页面说明（打开说明面板）",
    ];
    const combos = (t) => [...nodes(t)].filter((n) => n.role === "combo box");
    const tree = await treeWith(
      (t) => expected.every((name) => combos(t).some((n) => n.name === name)),
      "the rows' and the panel's openers",
    );
    const names = combos(tree).map((n) => n.name);
    for (const name of names) assert.match(name, SAYS_WHAT_IT_OPENS);
    assert.equal(new Set(names).size, names.length, JSON.stringify(names));

    // Each menu is a menu of menu items; Escape closes it.
    for (const [button, items] of [
      [rowMenu(title), ["标记可行动", "标记等待某人", "标记为阻塞", "放弃", "编辑任务", "删除任务"]],
      [statusMenu, ["标记等待某人", "标记为阻塞", "放弃", "删除"]],
      [projectMenu, ["无项目", "工作"]],
    ]) {
      await w.click("button", button);
      await menuWith(items, `the menu of ${button} with ${items.join(", ")}`);
      await w.press(Key.ESCAPE);
      await treeWith((t) => !findNode(t, (n) => n.role === "menu"), `the menu of ${button} closed`);
    }
    assert.deepEqual(await w.problems(), []);
  });
});
