import { afterEach, describe, expect, it } from "vitest";
import { FakeShell } from "./fake_shell";
import { invoke, platform } from "./shell";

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
