import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { emit, listen, once } from "./event";
import { FakeShell } from "./fake_shell";

let fake: FakeShell;

beforeEach(() => {
  fake = new FakeShell();
  fake.install();
});

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

const tick = () => new Promise((r) => setTimeout(r, 0));

describe("listen", () => {
  it("subscribes with the event plugin and hands each event to the handler", async () => {
    const seen: unknown[] = [];
    await listen<{ n: number }>("backup-completed", (e) => seen.push(e.payload));

    const listenCall = fake.calls.find((c) => c.cmd === "plugin:event|listen")!;
    expect(listenCall.args).toMatchObject({ event: "backup-completed", target: { kind: "Any" } });
    expect(fake.callbacks.has((listenCall.args as { handler: number }).handler)).toBe(true);

    fake.emit("backup-completed", { n: 1 });
    fake.emit("backup-failed", { n: 2 });
    await emit("backup-completed", { n: 3 });
    expect(seen).toEqual([{ n: 1 }, { n: 3 }]);
  });

  it("ends the subscription on the backend and drops the callback when unlistened", async () => {
    const seen: unknown[] = [];
    const unlisten = await listen("x", (e) => seen.push(e.payload));
    const eventId = [...fake.listeners.keys()][0];

    unlisten();
    unlisten(); // a second call does nothing more
    await tick();
    fake.emit("x", 1);

    expect(seen).toEqual([]);
    expect(fake.callbacks.size).toBe(0);
    expect(fake.calls.filter((c) => c.cmd === "plugin:event|unlisten")).toEqual([
      { cmd: "plugin:event|unlisten", args: { event: "x", eventId } },
    ]);
  });

  it("rejects with the error text and keeps no callback when the subscription is refused", async () => {
    fake.install().invoke = (cmd) =>
      cmd === "plugin:event|listen"
        ? Promise.reject("event.listen not allowed by ACL")
        : Promise.resolve(null);
    await expect(listen("x", () => {})).rejects.toBe("event.listen not allowed by ACL");
    expect(fake.callbacks.size).toBe(0);
  });
});

describe("once", () => {
  it("delivers one event, then unsubscribes", async () => {
    const seen: unknown[] = [];
    await once("open-quick-capture", (e) => seen.push(e.payload));
    fake.emit("open-quick-capture", null);
    fake.emit("open-quick-capture", "again");
    await tick();
    expect(seen).toEqual([null]);
    expect(fake.listeners.size).toBe(0);
  });

  it("unsubscribes once the id arrives when the event came before the listen answer", async () => {
    let release!: () => void;
    fake.holdListen = new Promise((r) => (release = r));
    const seen: unknown[] = [];
    const pending = once("x", (e) => seen.push(e.payload));
    await tick();
    fake.emit("x", "early");
    fake.emit("x", "late");
    release();
    await pending;
    await tick();
    expect(seen).toEqual(["early"]);
    expect(fake.listeners.size).toBe(0);
  });
});
