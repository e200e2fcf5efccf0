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
