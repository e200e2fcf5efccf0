// A restore asked for that fails at the next start keeps the old data and says so once: a toast
// in the page's words with the reason beneath. Checked through the bridge, started on a data
// folder whose pending restore names an archive that is gone.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { pageSession } from "./harness.mjs";
import { toastOf } from "./page_parts.mjs";

describe("a restore that failed at the start", () => {
  let bridge;
  let page;
  let call;
  const problems = [];
  let gone;

  pageSession(problems, (s) => ({ bridge, call, page } = s), {
    prepare: (home) => {
      const data = join(home, "com.kelmora.app");
      mkdirSync(data, { recursive: true });
      gone = join(home, "kelmora_backup_20250101_000000.zip");
      const marker = { backup_path: gone, requested_at: "2025-01-01T00:00:00+00:00" };
      writeFileSync(join(data, "pending_restore.json"), JSON.stringify(marker, null, 2));
    },
  });

  test("is told once, with the reason beneath", async () => {
    await page.goto(bridge.url);
    const toast = toastOf(page, "恢复失败，已保留原有数据");
    await toast.waitFor();
    await toast.getByText(`Backup file not found: ${gone}`, { exact: true }).waitFor();
    assert.equal(await toast.count(), 1);
    // A later load of the page learns nothing more.
    const asked = page.waitForResponse((r) => r.url().endsWith("/invoke/take_restore_failure"));
    await page.reload();
    assert.equal(await (await asked).json(), null);
    assert.equal(await call("take_restore_failure"), null);
    assert.deepEqual(problems, []);
  });
});
