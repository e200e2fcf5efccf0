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
import { eventually, pageSession } from "./harness.mjs";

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

  const row = (title) => page.getByRole("listitem", { name: title, exact: true });
  async function visit(path, heading) {
    await page.goto(`${bridge.url}${path}`);
    await page.getByRole("heading", { name: heading, level: 1 }).waitFor();
  }
  // The page's scrolling element (the list's nearest scrolling ancestor): where it is, and how
  // far it can go.
  const scrolled = () =>
    page.locator("main [data-virtual-list]").first().evaluate((el) => {
      let s = el.parentElement;
      while (s && !/(auto|scroll)/.test(getComputedStyle(s).overflowY)) s = s.parentElement;
      return { top: s.scrollTop, max: s.scrollHeight - s.clientHeight, height: s.clientHeight };
    });
  // Whether the element is wholly inside the window.
  const inView = (locator) =>
    locator.evaluate((el) => {
      const r = el.getBoundingClientRect();
      return r.top >= 0 && r.bottom <= innerHeight && r.height > 0;
    });
  // The scroll position once it has kept still for half a second.
  async function settled() {
    let last = await scrolled();
    let still = 0;
    return eventually(async () => {
      await page.waitForTimeout(100);
      const now = await scrolled();
      still = Math.abs(now.top - last.top) < 1 && now.max === last.max ? still + 1 : 0;
      last = now;
      return still >= 5 && now;
    }, "the list to keep still");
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
        await page.keyboard.press("End");
        const end = await settled();
        assert.ok(end.max - end.top < 2, `${path}: End stops ${end.max - end.top} px short`);
      }
      await row(last).waitFor();
      assert.ok(await inView(row(last).locator(":scope > div").first()), `${path}: ${last} in view`);

      await page.keyboard.press("Home");
      assert.equal((await settled()).top, 0, `${path}: Home`);
      assert.ok(await inView(page.getByRole("heading", { name: heading, level: 1 })));
      if (path === "/inbox") assert.ok(await inView(page.getByPlaceholder("添加到收件箱...")));

      // A page down moves by most of the view, and a page up comes back to the same place.
      const tops = [];
      for (let i = 0; i < 3; i++) {
        await page.keyboard.press("PageDown");
        tops.push((await settled()).top);
      }
      const view = (await scrolled()).height;
      tops.reduce((prev, top) => {
        assert.ok(top - prev > view * 0.8 && top - prev < view, `${path}: a page down of ${top - prev} px`);
        return top;
      }, 0);
      for (let i = 0; i < 3; i++) await page.keyboard.press("PageUp");
      assert.equal((await settled()).top, 0, `${path}: three pages up`);
    }
    assert.deepEqual(problems, []);
  });

  test("screen readers hear each list's full size, each row's place in it, and names without extras", async () => {
    // The drawn rows of a list (and of no list nested in it): their names and places.
    const places = (list) =>
      list.evaluate((ul) =>
        [...ul.children]
          .filter((li) => li.matches("li"))
          .map((li) => [li.getAttribute("aria-label"), li.getAttribute("aria-posinset"), li.getAttribute("aria-setsize")]),
      );
    await visit("/inbox", "收件箱");
    const inbox = page.getByRole("list", { name: "收件箱", exact: true });
    await row(inboxTitle(1)).waitFor();
    const top = await places(inbox);
    assert.ok(top.length > 3 && top.length < 100, `${top.length} rows drawn`);
    top.forEach(([name, at, size], i) => {
      assert.equal(name, inboxTitle(i + 1));
      assert.deepEqual([at, size], [String(i + 1), String(shape.inbox)], name);
    });
    await row(inboxTitle(1)).locator(":scope > div").first().focus();
    await page.keyboard.press("End");
    await row(inboxTitle(shape.inbox)).waitFor();
    const end = await places(inbox);
    // The focused first row stays drawn at its place; the last one is the list's last.
    assert.deepEqual(end[0], [inboxTitle(1), "1", String(shape.inbox)]);
    assert.deepEqual(end.at(-1), [inboxTitle(shape.inbox), String(shape.inbox), String(shape.inbox)]);
    // Each row's first stop of the Tab key is named by the row's title.
    const firstStop = (title) =>
      row(title).evaluate((li) => {
        const el = li.querySelector("button, a[href], input, [tabindex]:not([tabindex='-1'])");
        return el && [el.getAttribute("role") ?? el.localName, el.getAttribute("aria-label")];
      });
    assert.deepEqual(await firstStop(inboxTitle(shape.inbox)), ["article", inboxTitle(shape.inbox)]);

    // Today's groups are the projects: 100 rows each.
    await visit("/today", "今天");
    const project = page.getByRole("list", { name: "项目 01", exact: true });
    await project.getByRole("listitem").first().waitFor();
    const group = await places(project);
    assert.deepEqual(group[0], [readyTitle(1), "1", String(shape.ready / 30)]);
    assert.deepEqual(group[1], [readyTitle(31), "2", String(shape.ready / 30)]);
    assert.deepEqual(await firstStop(readyTitle(31)), ["article", readyTitle(31)]);

    // Done's groups are the periods, each as big as its heading says.
    await visit("/done", "已完成");
    await row(doneTitle(1)).waitFor();
    for (const heading of await page.getByRole("button", { name: /^\S+ \(\d+\)$/ }).allTextContents()) {
      const [, label, count] = /^(\S+) \((\d+)\)$/.exec(heading);
      const list = page.getByRole("region", { name: label }).getByRole("list", { name: label, exact: true });
      if ((await list.count()) === 0) continue;
      for (const [name, at, size] of await places(list)) {
        assert.equal(size, count, `${name} in ${label}`);
        assert.ok(Number(at) >= 1 && Number(at) <= Number(count));
      }
    }

    // People: a person's heading is the name and the count, without the avatar's letter.
    const persons = [];
    for (const name of ["同事甲", "同事乙"]) persons.push(await call("create_person", { input: { name } }));
    for (const [i, person] of persons.entries())
      for (let k = 0; k < 3 + i; k++) {
        const a = await call("create_action", { input: { title: `等${person.name}的事 ${k}` } });
        await call("change_action_status", {
          id: a.id,
          input: { status: "waiting", waiting_for_person_id: person.id },
        });
      }
    await visit("/people", "人员");
    await page.getByRole("button", { name: /^同事乙\(4\)/ }).waitFor();
    await page.getByRole("button", { name: /^同事甲\(3\)/ }).waitFor();
    const card = page.getByRole("region", { name: "同事乙" }).getByRole("list");
    assert.deepEqual((await places(card)).map(([, at, size]) => [at, size]), [
      ["1", "4"],
      ["2", "4"],
      ["3", "4"],
      ["4", "4"],
    ]);
    assert.deepEqual(problems, []);
  });
});
