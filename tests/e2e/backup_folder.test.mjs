// A backup folder the backend refuses (inside the data folder's images folder) is not stored, and
// the page says why.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, symlinkSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { bridgeCaller, startBridge, startBrowser, watchedPage } from "./harness.mjs";
import { toastOf } from "./page_parts.mjs";

describe("the backup folder choice", () => {
  let bridge;
  let browser;
  let page;
  let outside;
  const problems = [];
  const call = (cmd, args) => bridgeCaller(bridge)(cmd, args);

  before(async () => {
    // The dialog answers a path through a link made once the data folder exists.
    outside = mkdtempSync(join(tmpdir(), "kelmora-e2e-folder-"));
    bridge = await startBridge({ env: { KELMORA_BRIDGE_DIALOG_ANSWER: join(outside, "images", "backups") } });
    mkdirSync(join(bridge.dataDir, "images"), { recursive: true });
    symlinkSync(join(bridge.dataDir, "images"), join(outside, "images"));
    browser = await startBrowser();
    page = await watchedPage(browser, problems);
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    rmSync(outside, { recursive: true, force: true });
  });

  test("a folder inside the images folder is refused with the reason", async () => {
    await page.goto(`${bridge.url}/settings`);
    await page.getByRole("navigation", { name: "设置分类" }).getByRole("button", { name: "数据备份" }).click();
    await page.getByText("未设置").waitFor();
    await page.getByRole("button", { name: "选择目录" }).click();
    const toast = toastOf(page, "选择目录失败");
    await toast.waitFor();
    await toast.getByText("The backup folder cannot lie inside the images folder", { exact: false }).waitFor();
    assert.equal((await call("get_backup_config")).backupDir, null);
    await page.getByText("未设置").waitFor();
    // The refusal is logged by the page as the failure it is, and nothing else went wrong.
    // (the refused call answers 400, which chromium logs as a failed load)
    const refusal = /Failed to (choose the backup folder|update backup config|load resource: .* 400)/;
    assert.deepEqual(
      problems.filter((p) => !refusal.test(p)),
      [],
    );
  });
});
