import { describe, expect, test } from "vitest";
import { aiFormDirty, changelogCategoryLabel, cloudBackupDir } from "./settings_data";

describe("settings rules", () => {
  test("the AI form is dirty against the stored settings, whatever their key order", () => {
    const stored = { modelName: "m", apiKey: "k", apiUrl: "u" };
    expect(aiFormDirty({ apiUrl: "u", apiKey: "k", modelName: "m" }, stored)).toBe(false);
    expect(aiFormDirty({ apiUrl: "u2", apiKey: "k", modelName: "m" }, stored)).toBe(true);
    expect(aiFormDirty({ apiUrl: "u", apiKey: "k", modelName: "m" }, null)).toBe(true);
  });

  test("a cloud folder gets its backup folder after a forward slash", () => {
    expect(cloudBackupDir("D:\\Sync")).toBe("D:\\Sync/Kelmora Backups");
    expect(cloudBackupDir("/home/u/Dropbox")).toBe("/home/u/Dropbox/Kelmora Backups");
  });

  test("unknown changelog categories show as they are", () => {
    expect(changelogCategoryLabel("Fixed")).toBe("修复");
    expect(changelogCategoryLabel("Performance")).toBe("Performance");
  });
});
