// The desktop around the page in the real window: notifications reach the session bus, long
// answers reach the page by way of the program's web-process extension, and the run's own
// folder goes with the program.
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import { ProgramWindow, sessionEndTest, watchNotifications } from "./harness.mjs";

describe("the desktop around the real window", () => {
  let w;
  let bus;

  before(async () => {
    bus = await watchNotifications();
    w = await ProgramWindow.start();
    await w.find("heading", "今天");
  });

  after(async () => {
    bus?.stop();
    await w?.stop();
  });

  test("a waiting action that is due brings one follow-up notification on the bus", async () => {
    const a = await w.invoke("create_action", { input: { title: "跟进" } });
    await w.invoke("change_action_status", { id: a.id, input: { status: "waiting" } });
    await w.invoke("update_action", { id: a.id, input: { due_date: "2000-01-01" } });
    // The check runs when the page starts.
    await w.go("/inbox");
    const followUps = () => bus.calls().filter((c) => c.includes("该跟进了"));
    const [call] = await w.eventually(async () => followUps().length > 0 && followUps(), "the notification");
    assert.ok(call.includes("你有 1 个任务需要跟进"), JSON.stringify(call));
    assert.equal(followUps().length, 1);
    assert.deepEqual(await w.problems(), []);
  });

  test("long answers reach the page whole and in order, through the web-process extension", async () => {
    // Longer than the replies that go as plain strings, with what a text can hold.
    const piece = '长段落 "quoted" \\back\\slash\u2028line\u0001ctl 🧭 </script> ';
    const notes = piece.repeat(Math.ceil(200_000 / piece.length));
    const a = await w.invoke("create_action", { input: { title: "长笔记", notes } });
    const outcome = await w.session.executeAsyncScript(
      `const [id, notes, done] = arguments;
      const K = window.__KELMORA__;
      const order = [];
      const note = (name) => (v) => (order.push(name), v);
      Promise.all([
        K.invoke("get_action", { id }).then(note("long")),
        K.invoke("get_setting", { key: "no-such-setting" }).then(note("short")),
        K.invoke("list_actions", { filter: null }).then(note("list")),
      ]).then(
        ([action, setting, list]) => done({
          action: action.notes === notes,
          setting,
          list: list.find((x) => x.id === id)?.notes === notes,
          order,
        }),
        (e) => done({ error: String(e) }),
      );`,
      a.id,
      notes,
    );
    assert.deepEqual(outcome, { action: true, setting: null, list: true, order: ["long", "short", "list"] });
    // The web process of the window has the program's extension loaded.
    const children = readdirSync(`/proc/${w.pid}/task`).flatMap((t) =>
      readFileSync(`/proc/${w.pid}/task/${t}/children`, "utf8").split(" ").filter(Boolean),
    );
    const loaded = children.filter((pid) => {
      try {
        return readFileSync(`/proc/${pid}/maps`, "utf8").includes("/page-extension/kelmora-page.so");
      } catch {
        return false;
      }
    });
    assert.equal(loaded.length, 1, `children ${children.join(",")}`);
    assert.deepEqual(await w.problems(), []);
  });

  sessionEndTest(() => w);

  test("the run's own folder is gone once the program has ended", () => {
    // (The desktop's settings service keeps a folder of its own there.)
    assert.ok(w.runtimeLeft, "the runtime folder was read");
    assert.deepEqual(w.runtimeLeft.filter((name) => name.startsWith("kelmora")), []);
  });
});
