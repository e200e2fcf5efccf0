// The desktop around the page in the real window: notifications reach the session bus.
import assert from "node:assert/strict";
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

  sessionEndTest(() => w);
});
