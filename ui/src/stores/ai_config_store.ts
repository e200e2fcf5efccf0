// The stored AI settings and the result of the last connection test.
import { create } from "zustand";
import * as ipc from "@/ipc";
import type { AiConfig, ConnectionTestResult } from "@/ipc";

// The backend's answer, or the store's own failure for a call that was rejected (with
// `modelInfo` null, as the settings page has always kept it).
export type TestResult = ConnectionTestResult | { success: false; message: string; modelInfo: null };

export interface AiConfigState {
  config: AiConfig | null;
  isLoading: boolean;
  isTesting: boolean;
  testResult: TestResult | null;
  loadConfig(): Promise<void>;
  updateConfig(config: AiConfig): Promise<void>;
  testConnection(): Promise<TestResult>;
  clearTestResult(): void;
}

const initialState = {
  config: null as AiConfig | null,
  isLoading: false,
  isTesting: false,
  testResult: null as TestResult | null,
};

export const useAiConfigStore = create<AiConfigState>()((set) => ({
  ...initialState,

  async loadConfig() {
    set({ isLoading: true });
    try {
      set({ config: await ipc.getAiConfig() });
    } catch (e) {
      console.error("Failed to load AI config:", e);
    } finally {
      set({ isLoading: false });
    }
  },

  async updateConfig(config) {
    try {
      await ipc.setAiConfig(config);
    } catch (e) {
      console.error("Failed to update AI config:", e);
      throw e;
    }
    set({ config, testResult: null });
  },

  async testConnection() {
    set({ isTesting: true, testResult: null });
    let result: TestResult;
    try {
      result = await ipc.testAiConnection();
    } catch (e) {
      result = { success: false, message: e instanceof Error ? e.message : "测试失败", modelInfo: null };
    }
    set({ testResult: result, isTesting: false });
    return result;
  },

  clearTestResult: () => set({ testResult: null }),
}));

export function resetAiConfigStore(): void {
  useAiConfigStore.setState({ ...initialState });
}

// The AI counts as configured once the settings are loaded and the key is not blank.
export const selectAiConfigured = (s: Pick<AiConfigState, "config">) =>
  !!s.config && s.config.apiKey.trim() !== "";
