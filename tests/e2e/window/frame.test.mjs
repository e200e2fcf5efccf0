// The frame in the real window: the start page, the sidebar's routes and badges, a reload on a
// deep route, and the end of the session closing the program.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { ROUTES } from "../routes.mjs";
import { ProgramWindow, sessionEndTest } from "./harness.mjs";

describe("the frame in the real window", () => {
  let w;
  const sidebar = () => w.find("navigation", "主导航");
  const link = async (label) => w.find("link", new RegExp(`^${label}(\\s|$)`), { within: await sidebar() });
  const heading = (title) => w.find("heading", title);

  before(async () => {
    w = await ProgramWindow.start();
  });

  after(async () => {
    await w?.stop();
  });

  test("the program opens its own page at /today, titled Kelmora", async () => {
    // The program loads its page by itself; the session only waits for it.
    await heading("今天");
    assert.equal(await w.path(), "/today");
    assert.equal(await w.session.getTitle(), "Kelmora");
    assert.equal(new URL(await w.session.getCurrentUrl()).protocol, "kelmora:");
  });

  test("every sidebar entry leads to its route and is highlighted there", async () => {
    await w.go("/today");
    for (const [path, label, title] of ROUTES) {
      await (await link(label)).click();
      await heading(title);
      assert.equal(await w.path(), path);
      assert.equal(await (await link(label)).getAttribute("aria-current"), "page", `${label} is highlighted`);
    }
    assert.deepEqual(await w.problems(), []);
  });

  test("a reload on a deep route shows it again with the frame", async () => {
    await w.go("/reminder-logs");
    await heading("提醒记录");
    await w.session.navigate().refresh();
    await heading("提醒记录");
    await link("今天");
    assert.equal(await w.path(), "/reminder-logs");
  });

  test("the badges count what the backend holds", async () => {
    const alice = await w.invoke("create_person", { input: { name: "Alice" } });
    await w.invoke("create_action", { input: { title: "inbox one" } });
    await w.invoke("create_action", { input: { title: "inbox two" } });
    const waiting = await w.invoke("create_action", { input: { title: "waits for Alice" } });
    await w.invoke("change_action_status", {
      id: waiting.id,
      input: { status: "waiting", waiting_for_person_id: alice.id },
    });
    await w.go("/today");
    const badge = async (label) => {
      const m = /(\d+)$/.exec(await w.text(await link(label)));
      return m ? Number(m[1]) : null;
    };
    await w.eventually(async () => (await badge("收件箱")) === 2, "the inbox badge");
    assert.deepEqual(
      { inbox: await badge("收件箱"), waiting: await badge("等待"), people: await badge("人员"), blocked: await badge("阻塞") },
      { inbox: 2, waiting: 1, people: 1, blocked: null },
    );
    await heading("今天");
    await w.shot("frame");
    assert.deepEqual(await w.problems(), []);
  });

  sessionEndTest(() => w);
});
