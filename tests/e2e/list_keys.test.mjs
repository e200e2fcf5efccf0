// The long lists from the keyboard and a screen reader, over the database of a long-used program
// (10,000 actions, 20,000 subtasks; window/big_database.mjs): Home, End and the page keys reach
// the ends, the detail panel takes the focus and gives it back, a row's menu works when its row
// has scrolled away, the lists tell their full size, a row leaving above keeps the view still,
// Back returns to where the user was, and a drag scrolls by the wheel and at the edge.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import {
  doneTitle,
  inboxTitle,
  makeBigDatabase,
  readyTitle,
} from "./window/big_database.mjs";
import { eventually, listScroll, pageSession, scrollListBy } from "./harness.mjs";
import { detailPanel, rowOf } from "./page_parts.mjs";

describe("long lists from the keyboard", () => {
  let bridge;
  let page;
  let call;
  let shape;
  const problems = [];

  pageSession(problems, (s) => ({ bridge, call, page } = s), {
    prepare: async (dataHome) => {
      ({ shape } = await makeBigDatabase(dataHome, 10_000));
    },
  });

  const row = (title) => rowOf(page, title);
  // Opens a page afresh and waits for its subtasks, which the page reads after the actions: until
  // they are in, the rows lack their subtasks' height, and a list taken to its end before then
  // grows far past where it stood (seconds later on a loaded machine).
  async function visit(path, heading) {
    const subtasks = page.waitForResponse((r) =>
      r.url().endsWith("/invoke/list_all_subtasks"),
    );
    await page.goto(`${bridge.url}${path}`);
    await page.getByRole("heading", { name: heading, level: 1 }).waitFor();
    await subtasks;
  }
  const scrolled = () => listScroll(page);
  // Whether the element is wholly inside the window.
  const inView = (locator) =>
    locator.evaluate((el) => {
      const r = el.getBoundingClientRect();
      return r.top >= 0 && r.bottom <= innerHeight && r.height > 0;
    });
  const scrollBy = (dy) => scrollListBy(page, dy);
  // The title of the row holding the focus, and the name of what holds it.
  const focused = () =>
    page.evaluate(() => {
      const el = document.activeElement;
      return {
        row: el?.closest("li[aria-label]")?.getAttribute("aria-label") ?? null,
        name: el?.getAttribute("aria-label") ?? null,
      };
    });
  // The first row (not a subtask) wholly below the top of the view: its title and where it is.
  const firstShown = () =>
    page.evaluate(() => {
      const li = [
        ...document.querySelectorAll("main [data-virtual-list] li[aria-label]"),
      ].find(
        (el) =>
          !el.parentElement.closest("li") &&
          el.getBoundingClientRect().top >= 60,
      );
      return (
        li && {
          title: li.getAttribute("aria-label"),
          y: li.getBoundingClientRect().top,
        }
      );
    });
  const panel = () => detailPanel(page);
  const statusOf = async (id) => (await call("get_action", { id })).status;

  // The scroll position once it has kept still for half a second.
  async function settled() {
    let last = await scrolled();
    let still = 0;
    return eventually(async () => {
      await page.waitForTimeout(100);
      const now = await scrolled();
      still =
        Math.abs(now.top - last.top) < 1 && now.max === last.max
          ? still + 1
          : 0;
      last = now;
      return still >= 5 && now;
    }, "the list to keep still");
  }

  // Presses a scrolling key and answers where the list settles: once it stands where `arrived`
  // says the key leads (or, without it, has left where it was), since a loaded machine may take
  // seconds to get there, and has then kept still.
  const atEnd = (p) => p.max - p.top < 2;
  const atTop = (p) => p.top === 0;
  async function pressed(key, arrived = null) {
    const before = await scrolled();
    await page.keyboard.press(key);
    await eventually(
      async () => {
        const now = await scrolled();
        return arrived ? arrived(now) : Math.abs(now.top - before.top) >= 1;
      },
      `${key} to scroll the list`,
      30_000,
    );
    return settled();
  }

  test("Home, End and the page keys land at the ends of Today, Inbox and Done", async () => {
    await page.setViewportSize({ width: 1400, height: 900 });
    for (const [path, heading, first, last] of [
      ["/today", "今天", readyTitle(1), readyTitle(shape.ready)],
      ["/inbox", "收件箱", inboxTitle(1), inboxTitle(shape.inbox)],
      ["/done", "已完成", doneTitle(1), doneTitle(shape.done)],
    ]) {
      await visit(path, heading);
      await row(first).locator(":scope > div").first().focus();
      for (let i = 0; i < 2; i++) {
        const end = await pressed("End", atEnd);
        assert.ok(
          end.max - end.top < 2,
          `${path}: End stops ${end.max - end.top} px short`,
        );
      }
      await row(last).waitFor();
      assert.ok(
        await inView(row(last).locator(":scope > div").first()),
        `${path}: ${last} in view`,
      );

      assert.equal((await pressed("Home", atTop)).top, 0, `${path}: Home`);
      assert.ok(
        await inView(page.getByRole("heading", { name: heading, level: 1 })),
      );
      if (path === "/inbox")
        assert.ok(await inView(page.getByPlaceholder("添加到收件箱...")));

      // A page down moves by most of the view, and a page up comes back to the same place.
      const tops = [];
      for (let i = 0; i < 3; i++) {
        tops.push((await pressed("PageDown")).top);
      }
      const view = (await scrolled()).height;
      tops.reduce((prev, top) => {
        assert.ok(
          top - prev > view * 0.8 && top - prev < view,
          `${path}: a page down of ${top - prev} px`,
        );
        return top;
      }, 0);
      for (let i = 0; i < 2; i++) await page.keyboard.press("PageUp");
      assert.equal((await pressed("PageUp", atTop)).top, 0, `${path}: three pages up`);
    }
    assert.deepEqual(problems, []);
  });

  test("screen readers hear each list's full size, each row's place in it, and names without extras", async () => {
    // The drawn rows of a list (and of no list nested in it): their names and places.
    const places = (list) =>
      list.evaluate((ul) =>
        [...ul.children]
          .filter((li) => li.matches("li"))
          .map((li) => [
            li.getAttribute("aria-label"),
            li.getAttribute("aria-posinset"),
            li.getAttribute("aria-setsize"),
          ]),
      );
    await visit("/inbox", "收件箱");
    const inbox = page.getByRole("list", { name: "收件箱", exact: true });
    await row(inboxTitle(1)).waitFor();
    await settled();
    const top = await places(inbox);
    assert.ok(top.length > 3 && top.length < 100, `${top.length} rows drawn`);
    top.forEach(([name, at, size], i) => {
      assert.equal(name, inboxTitle(i + 1));
      assert.deepEqual([at, size], [String(i + 1), String(shape.inbox)], name);
    });
    await row(inboxTitle(1)).locator(":scope > div").first().focus();
    await page.keyboard.press("End");
    await row(inboxTitle(shape.inbox)).waitFor();
    await settled();
    const end = await places(inbox);
    // The focused first row stays drawn at its place; the last one is the list's last.
    assert.deepEqual(end[0], [inboxTitle(1), "1", String(shape.inbox)]);
    assert.deepEqual(end.at(-1), [
      inboxTitle(shape.inbox),
      String(shape.inbox),
      String(shape.inbox),
    ]);
    // The list is one stop of the Tab key: the row that had the focus, named by its title; the
    // other rows and every row's controls are reached by the arrows.
    const tabStops = (scope) =>
      scope.evaluate((el) =>
        [...el.querySelectorAll("*")]
          .filter((e) => e.tabIndex >= 0 && !e.disabled)
          .map((e) => [e.getAttribute("role") ?? e.localName, e.getAttribute("aria-label")]),
      );
    assert.deepEqual(await tabStops(inbox), [["article", inboxTitle(1)]]);

    // Today's groups are the projects: 100 rows each.
    await visit("/today", "今天");
    const project = page.getByRole("list", { name: "项目 01", exact: true });
    await project.getByRole("listitem").first().waitFor();
    await settled();
    const group = await places(project);
    assert.deepEqual(group[0], [readyTitle(1), "1", String(shape.ready / 30)]);
    assert.deepEqual(group[1], [readyTitle(31), "2", String(shape.ready / 30)]);
    // All of Today's groups are one stop, the first row drawn until a row takes the focus.
    const rowStops = (await tabStops(page.locator("main"))).filter(([role]) => role === "article");
    assert.deepEqual(rowStops, [["article", readyTitle(1)]]);

    // Done's groups are the periods, each as big as its heading says.
    await visit("/done", "已完成");
    await row(doneTitle(1)).waitFor();
    for (const heading of await page
      .getByRole("button", { name: /^\S+ \(\d+\)$/ })
      .allTextContents()) {
      const [, label, count] = /^(\S+) \((\d+)\)$/.exec(heading);
      const list = page
        .getByRole("region", { name: label })
        .getByRole("list", { name: label, exact: true });
      if ((await list.count()) === 0) continue;
      for (const [name, at, size] of await places(list)) {
        assert.equal(size, count, `${name} in ${label}`);
        assert.ok(Number(at) >= 1 && Number(at) <= Number(count));
      }
    }

    // People: a person's heading is the name and the count, without the avatar's letter.
    const persons = [];
    for (const name of ["同事甲", "同事乙"])
      persons.push(await call("create_person", { input: { name } }));
    for (const [i, person] of persons.entries())
      for (let k = 0; k < 3 + i; k++) {
        const a = await call("create_action", {
          input: { title: `等${person.name}的事 ${k}` },
        });
        await call("change_action_status", {
          id: a.id,
          input: { status: "waiting", waiting_for_person_id: person.id },
        });
      }
    await visit("/people", "人员");
    await page.getByRole("button", { name: /^同事乙\(4\)/ }).waitFor();
    await page.getByRole("button", { name: /^同事甲\(3\)/ }).waitFor();
    const card = page.getByRole("region", { name: "同事乙" }).getByRole("list");
    assert.deepEqual(
      (await places(card)).map(([, at, size]) => [at, size]),
      [
        ["1", "4"],
        ["2", "4"],
        ["3", "4"],
        ["4", "4"],
      ],
    );
    assert.deepEqual(problems, []);
  });

  test("Enter on a row moves the focus into the panel, and closing the panel gives it back to the row", async () => {
    for (const [path, heading, title] of [
      ["/inbox", "收件箱", inboxTitle(3)],
      ["/today", "今天", readyTitle(31)],
    ]) {
      await visit(path, heading);
      await row(title).locator(":scope > div").first().focus();
      await page.keyboard.press("Enter");
      await eventually(
        async () => (await focused()).name === `标题: ${title}`,
        `${path}: the focus on the panel's title`,
      );
      // The row scrolls far away while the panel is open; Escape brings the focus back to it.
      for (let i = 0; i < 10; i++) await scrollBy(600);
      await page.keyboard.press("Escape");
      await panel().waitFor({ state: "detached" });
      await eventually(
        async () => (await focused()).row === title,
        `${path}: the focus back on ${title}`,
      );
      assert.equal((await focused()).name, title);
      assert.ok(
        await inView(row(title).locator(":scope > div").first()),
        `${path}: ${title} in view again`,
      );
    }

    // Opened by a click, closed by the panel's button: the focus goes back to the row too.
    await visit("/inbox", "收件箱");
    await row(inboxTitle(2)).getByText(inboxTitle(2), { exact: true }).click();
    await panel().getByRole("button", { name: "关闭" }).click();
    await panel().waitFor({ state: "detached" });
    assert.deepEqual(await focused(), {
      row: inboxTitle(2),
      name: inboxTitle(2),
    });

    // A row that left its list while the panel was open: the row now in its place takes the focus.
    const [fifth] = (await call("list_actions", { filter: null })).filter(
      (a) => a.title === inboxTitle(5),
    );
    await row(inboxTitle(5)).locator(":scope > div").first().focus();
    await page.keyboard.press("Enter");
    await panel().getByRole("button", { name: "标记可行动" }).click();
    await row(inboxTitle(5)).waitFor({ state: "detached" });
    // The row leaves as soon as the page shows the change, before the backend has answered.
    await eventually(async () => (await statusOf(fifth.id)) === "ready", "the fifth row ready");
    await page.keyboard.press("Escape");
    await panel().waitFor({ state: "detached" });
    await eventually(
      async () => (await focused()).row === inboxTitle(6),
      "the focus on the next row",
    );
    assert.deepEqual(problems, []);
  });

  test("a focused control of a row scrolled away opens its menu, picker and dialog", async () => {
    await visit("/inbox", "收件箱");
    const away = async (title) => {
      for (let i = 0; i < 10; i++) await scrollBy(600);
      assert.ok(
        (await row(title).boundingBox()).y < -3000,
        `${title} scrolled far away`,
      );
    };
    // The row's menu, by the keyboard.
    const [seventh] = (await call("list_actions", { filter: null })).filter(
      (a) => a.title === inboxTitle(7),
    );
    await row(inboxTitle(7))
      .getByRole("button", { name: "更多操作" })
      .first()
      .focus();
    await away(inboxTitle(7));
    await page.keyboard.press("Enter");
    await page
      .getByRole("menuitem", { name: "标记可行动", exact: true })
      .waitFor();
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await eventually(
      async () => (await statusOf(seventh.id)) === "ready",
      "the row's menu to act",
    );

    // The due date's picker.
    const [eighth] = (await call("list_actions", { filter: null })).filter(
      (a) => a.title === inboxTitle(8),
    );
    await page.keyboard.press("Home");
    await row(inboxTitle(8))
      .getByRole("button", { name: /^截止日期/ })
      .first()
      .focus();
    await away(inboxTitle(8));
    await page.keyboard.press("Enter");
    await page
      .getByRole("dialog")
      .getByRole("button", { name: "明天", exact: true })
      .click();
    await eventually(
      async () => (await call("get_action", { id: eighth.id })).due_date,
      "the due date stored",
    );
    // The picker gives the focus back to its button in a later task.
    await eventually(
      async () => (await focused()).row === inboxTitle(8),
      "the focus back on the eighth row",
    );

    // A dialog of the menu: the row stays while it is open, and Escape closes it.
    await page.keyboard.press("Home");
    await row(inboxTitle(9))
      .getByRole("button", { name: "更多操作" })
      .first()
      .focus();
    await away(inboxTitle(9));
    await page.keyboard.press("Enter");
    await page.getByRole("menuitem", { name: "删除任务" }).click();
    const confirm = page.getByRole("dialog", { name: "确认删除" });
    await confirm.waitFor();
    await page.keyboard.press("Escape");
    await confirm.waitFor({ state: "detached" });
    assert.equal(await row(inboxTitle(9)).count(), 1);
    assert.deepEqual(problems, []);
  });

  test("a row leaving above the view keeps the rows on screen where they are", async () => {
    await visit("/inbox", "收件箱");
    const title = inboxTitle(4);
    await row(title).getByText(title, { exact: true }).click();
    await panel()
      .getByRole("button", { name: `标题: ${title}` })
      .waitFor();
    await scrollBy(4000);
    const before = await eventually(firstShown, "a row on screen");
    await panel().getByRole("button", { name: "标记可行动" }).click();
    await row(title).waitFor({ state: "detached" });
    await settled();
    const after = await firstShown();
    assert.equal(after.title, before.title);
    assert.ok(
      Math.abs(after.y - before.y) < 2,
      `${before.title} moved from ${before.y} to ${after.y}`,
    );
    assert.deepEqual(problems, []);
  });

  test("Back from another page returns Today, Inbox and Done to where the user was", async () => {
    for (const [path, heading] of [
      ["/today", "今天"],
      ["/inbox", "收件箱"],
      ["/done", "已完成"],
    ]) {
      await visit(path, heading);
      await page.getByRole("listitem").first().waitFor();
      await scrollBy(20_000);
      await settled();
      const before = await eventually(firstShown, "a row on screen");
      await page
        .getByRole("navigation", { name: "主导航" })
        .getByRole("link", { name: /^人员/ })
        .click();
      await page.getByRole("heading", { name: "人员", level: 1 }).waitFor();
      await page.goBack();
      await page.getByRole("heading", { name: heading, level: 1 }).waitFor();
      await row(before.title).waitFor();
      const after = await settled().then(firstShown);
      // The same row where it was (within a few pixels: rows the list had not drawn are
      // estimated anew, and the first ones drawn may be measured anew).
      assert.equal(after.title, before.title, path);
      assert.ok(
        Math.abs(after.y - before.y) < 20,
        `${path}: ${before.title} from ${before.y} to ${after.y}`,
      );
    }
    assert.deepEqual(problems, []);
  });

  test("during a drag the wheel scrolls the list, and held deep in the edge the list runs through hundreds of rows", async () => {
    await page.setViewportSize({ width: 1400, height: 900 });
    await visit("/inbox", "收件箱");
    const shownNumber = async () =>
      Number((await firstShown()).title.split(" ")[1]);
    // Picks a row up by its own line and moves it a little: the drag is on.
    const pickUp = async (title) => {
      await row(title).waitFor();
      await settled();
      const box = await row(title).boundingBox();
      await page.mouse.move(box.x + 60, box.y + 20);
      await page.mouse.down();
      await page.mouse.move(box.x + 60, box.y + 34, { steps: 3 });
      await eventually(
        () =>
          page.evaluate(
            (t) =>
              [...document.querySelectorAll("[id^=DndLiveRegion]")].some(
                (e) =>
                  e.textContent.startsWith(`已拿起${t}`) ||
                  e.textContent.startsWith(t),
              ),
            `「${title}」`,
          ),
        `${title} picked up`,
      );
      return box;
    };

    const box = await pickUp(inboxTitle(2));
    await page.mouse.move(box.x + 60, 450, { steps: 5 });
    const top = (await scrolled()).top;
    for (let i = 0; i < 5; i++) await page.mouse.wheel(0, 600);
    await eventually(
      async () => (await scrolled()).top >= top + 2500,
      "the wheel to scroll the list while dragging",
    );
    // The drop lands on the row it was announced to land on, far below where the drag began:
    // the pointer on a row's own line (not on one of its subtasks, which are not its group's).
    const line = await page.evaluate(() => {
      const li = [
        ...document.querySelectorAll("main [data-virtual-list] li[aria-label]"),
      ].find(
        (el) =>
          !el.parentElement.closest("li") &&
          el.getBoundingClientRect().top > 300,
      );
      return li.getBoundingClientRect().top + 20;
    });
    await page.mouse.move(box.x + 60, line, { steps: 3 });
    const said = await eventually(
      () =>
        page.evaluate(() =>
          [...document.querySelectorAll("[id^=DndLiveRegion]")]
            .map((e) => e.textContent)
            .find(
              (t) =>
                Number(/^「想法 00002」移到了「想法 (\d+)」/.exec(t)?.[1]) > 15,
            ),
        ),
      "the announcement of a row far below",
    );
    const target = /移到了「(想法 \d+)」的位置/.exec(said)[1];
    await page.mouse.up();
    await eventually(
      async () => {
        const order = (await call("list_actions", { filter: null }))
          .filter((a) => a.status === "inbox" && a.parent_id === null)
          .sort((a, b) => a.sort_order - b.sort_order || a.id - b.id)
          .map((a) => a.title);
        return order[order.indexOf(target) + 1] === inboxTitle(2);
      },
      `${inboxTitle(2)} right after ${target}`,
    );

    // Held deep in the bottom edge, the list runs through hundreds of rows within seconds.
    await page.keyboard.press("Home");
    await settled();
    await pickUp(inboxTitle(3));
    await page.mouse.move(box.x + 60, 898, { steps: 8 });
    await eventually(
      async () => (await shownNumber()) > 300,
      "300 rows down",
      20_000,
    );
    await page.mouse.up();
    assert.deepEqual(problems, []);
  });
});
