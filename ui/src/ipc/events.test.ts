import { afterEach, expect, it } from "vitest";
import { onBackendEvent } from "./events";
import { FakeShell } from "./fake_shell";

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

it("hands a backend event's payload alone to the handler until unsubscribed", async () => {
  const fake = new FakeShell();
  fake.install();
  const seen: unknown[] = [];
  const unlisten = await onBackendEvent("reminder-triggered", (p) => seen.push(p.action_title));
  fake.emit("reminder-triggered", {
    reminder_id: 1,
    action_id: 2,
    action_title: "交报告",
    custom_title: null,
  });
  unlisten();
  fake.emit("reminder-triggered", {
    reminder_id: 1,
    action_id: 2,
    action_title: "again",
    custom_title: null,
  });
  expect(seen).toEqual(["交报告"]);
});

it("holds one backend subscription per event name, handed to every handler, ended with the last", async () => {
  const fake = new FakeShell();
  fake.install();
  const seen: string[] = [];
  const fire = (title: string) =>
    fake.emit("reminder-triggered", {
      reminder_id: 1,
      action_id: 2,
      action_title: title,
      custom_title: null,
    });
  const [first, second] = await Promise.all([
    onBackendEvent("reminder-triggered", (p) => seen.push(`a:${p.action_title}`)),
    onBackendEvent("reminder-triggered", (p) => seen.push(`b:${p.action_title}`)),
  ]);
  const other = await onBackendEvent("backup-failed", () => {});
  expect(fake.argsOf("plugin:event|listen").map((a) => (a as { event: string }).event)).toEqual([
    "reminder-triggered",
    "backup-failed",
  ]);
  fire("一");
  first();
  first();
  fire("二");
  expect(fake.argsOf("plugin:event|unlisten")).toEqual([]);
  second();
  await Promise.resolve();
  fire("三");
  expect(seen).toEqual(["a:一", "b:一", "b:二"]);
  expect(fake.argsOf("plugin:event|unlisten").map((a) => (a as { event: string }).event)).toEqual([
    "reminder-triggered",
  ]);
  // A handler after the last one ended subscribes again.
  const again = await onBackendEvent("reminder-triggered", (p) => seen.push(`c:${p.action_title}`));
  fire("四");
  expect(seen.at(-1)).toBe("c:四");
  again();
  other();
});
