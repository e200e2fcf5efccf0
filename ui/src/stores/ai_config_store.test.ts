import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell } from "@/ipc/fake_shell";
import { resetAiConfigStore, selectAiConfigured, useAiConfigStore } from "./ai_config_store";

let fake: FakeShell;

beforeEach(() => {
  fake = new FakeShell();
  fake.install();
  resetAiConfigStore();
});
afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
  vi.restoreAllMocks();
});

describe("AiConfigStore", () => {
  const ai = () => useAiConfigStore.getState();
  const config = { apiUrl: "http://127.0.0.1:1/v1", apiKey: "  ", modelName: "m" };

  it("resolves with the backend's failed test result and makes its own only for a rejected call", async () => {
    fake.on("test_ai_connection", () => ({ success: false, message: "连接失败: refused", modelInfo: null }));
    await expect(ai().testConnection()).resolves.toMatchObject({ message: "连接失败: refused" });
    fake.on("test_ai_connection", () => {
      throw "Command test_ai_connection not found";
    });
    await expect(ai().testConnection()).resolves.toEqual({
      success: false,
      message: "测试失败",
      modelInfo: null,
    });
    expect(ai()).toMatchObject({ isTesting: false, testResult: { message: "测试失败" } });
  });

  it("logs a failed load and keeps the config; logs and rethrows a failed save", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    fake.on("get_ai_config", () => config);
    await ai().loadConfig();
    expect(selectAiConfigured(ai())).toBe(false);
    fake.on("get_ai_config", () => {
      throw "Failed to open store: x";
    });
    await ai().loadConfig();
    expect(ai()).toMatchObject({ config, isLoading: false });
    fake.on("set_ai_config", () => {
      throw "Failed to save store: y";
    });
    await expect(ai().updateConfig({ ...config, apiKey: "k" })).rejects.toBe("Failed to save store: y");
    expect(ai().config).toBe(config);
    expect(errors.mock.calls.map((c) => c[0])).toEqual([
      "Failed to load AI config:",
      "Failed to update AI config:",
    ]);
  });

  it("counts a saved non-blank key as configured and forgets the old test result", async () => {
    useAiConfigStore.setState({ testResult: { success: true, message: "连接成功", modelInfo: "m" } });
    fake.on("set_ai_config", () => null);
    await ai().updateConfig({ ...config, apiKey: "sk-1" });
    expect(ai().testResult).toBeNull();
    expect(selectAiConfigured(ai())).toBe(true);
  });
});
