import { afterEach, describe, expect, it } from "vitest";
import { FakeShell } from "./fake_shell";
import { onNotificationAction } from "./desktop";
import { invoke, platform, type ChannelLike } from "./shell";
import { downloadAndInstallUpdate } from "./updater";

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

describe("invoke", () => {
  it("resolves with the command's result and rejects with its error text", async () => {
    const fake = new FakeShell();
    fake.commands.set("get_setting", (args) => (args.key === "theme" ? "dark" : null));
    fake.install();

    await expect(invoke("get_setting", { key: "theme" })).resolves.toBe("dark");
    await expect(invoke("get_changelog")).rejects.toBe("Command get_changelog not found");
    expect(fake.calls[1]).toEqual({ cmd: "get_changelog", args: undefined });
  });

  it("rejects with a clear text outside the shell instead of throwing", async () => {
    await expect(invoke("get_setting", { key: "k" })).rejects.toMatch(/window.__KELMORA__ is missing/);
    expect(() => platform()).toThrow(/not running in the Kelmora shell/);
  });

  it("takes a backend command only with the keys it decodes and answers with its own result type", () => {
    // Checked by tsc -b, never run: each line below must fail to compile.
    const misuses = () => {
      // @ts-expect-error a key get_action does not decode
      void invoke("get_action", { actionId: 1 });
      // @ts-expect-error get_action needs its id
      void invoke("get_action");
      // @ts-expect-error get_action answers with an Action, not a text
      const title: Promise<string> = invoke("get_action", { id: 1 });
      return title;
    };
    expect(typeof misuses).toBe("function");
  });
});

describe("channels", () => {
  // A channel's callback holds its handler and all the handler reaches: left registered, each
  // download (and each listener's end) would keep them for the rest of the page's life.
  it.each([
    [
      "a finished download",
      (fake: FakeShell) => fake.on("plugin:updater|download_and_install", finish(fake)),
      true,
    ],
    ["a failed download", (fake: FakeShell) => fake.on("plugin:updater|download_and_install", fail), false],
  ])("drops the download's callback after %s", async (_, setup, ok) => {
    const fake = new FakeShell();
    setup(fake);
    fake.install();
    const events: unknown[] = [];
    const call = downloadAndInstallUpdate(7, (e) => events.push(e));
    if (ok) await expect(call).resolves.toBeNull();
    else await expect(call).rejects.toBe("signature mismatch");
    expect(events).toEqual(ok ? [{ event: "Started" }, { event: "Finished" }] : []);
    expect(fake.callbacks.size).toBe(0);
  });

  it("drops a notification listener's callback when it ends, or when it could not start", async () => {
    const fake = new FakeShell();
    fake.on("plugin:notification|register_listener", () => null);
    fake.install();
    const end = await onNotificationAction(() => {});
    expect(fake.callbacks.size).toBe(1);
    end();
    expect(fake.callbacks.size).toBe(0);

    fake.on("plugin:notification|register_listener", fail);
    await expect(onNotificationAction(() => {})).rejects.toBe("signature mismatch");
    expect(fake.callbacks.size).toBe(0);
  });
});

function finish(fake: FakeShell) {
  return (args: Record<string, unknown>) => {
    const channel = args.onEvent as ChannelLike<unknown>;
    fake.deliver(channel.id, { event: "Started" });
    fake.deliver(channel.id, { event: "Finished" });
    return null;
  };
}

function fail(): never {
  throw "signature mismatch";
}
