import { afterEach, expect, it } from "vitest";
import { FakeShell } from "./fake_shell";
import { readStoredSetting, writeStoredSetting } from "./stored_settings";

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

it.each([
  [null, true],
  ["true", true],
  ["0", true],
  ["no", true],
  ["", true],
  ["false", false],
])("the notification setting %j counts as on: %s", async (stored, on) => {
  new FakeShell().on("get_setting", () => stored).install();
  expect(await readStoredSetting("notificationsEnabled")).toBe(on);
});

it("writes the notification setting under its key as the text the backend keeps", async () => {
  const fake = new FakeShell().on("set_setting", () => null);
  fake.install();
  await writeStoredSetting("notificationsEnabled", false);
  await writeStoredSetting("notificationsEnabled", true);
  expect(fake.argsOf("set_setting")).toEqual([
    { key: "notification_enabled", value: "false" },
    { key: "notification_enabled", value: "true" },
  ]);
});
