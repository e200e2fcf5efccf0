// The update dialog against a local manifest over HTTPS (a throwaway certificate authority made
// with openssl), through the bridge's updater: the offer at start, remind later, skip, the check
// on demand, the download's progress, a refused signature with its retry, and a check that
// answers only once the download runs.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { eventually, root, startBridge, startBrowser, watchedPage } from "./harness.mjs";
import { toastOf } from "./page_parts.mjs";

const shots = join(root, "build/e2e");

// A certificate authority and a certificate for 127.0.0.1 signed by it.
function makeCertificates(dir) {
  const ssl = (...args) => execFileSync("openssl", args, { stdio: "ignore" });
  const p = (name) => join(dir, name);
  ssl(
    "req",
    "-x509",
    "-newkey",
    "ec",
    "-pkeyopt",
    "ec_paramgen_curve:prime256v1",
    "-nodes",
    "-days",
    "2",
    "-subj",
    "/CN=Kelmora test CA",
    "-keyout",
    p("ca.key"),
    "-out",
    p("ca.pem"),
  );
  ssl(
    "req",
    "-newkey",
    "ec",
    "-pkeyopt",
    "ec_paramgen_curve:prime256v1",
    "-nodes",
    "-subj",
    "/CN=127.0.0.1",
    "-keyout",
    p("server.key"),
    "-out",
    p("server.csr"),
  );
  const ext = p("ext.cnf");
  execFileSync("sh", ["-c", `printf 'subjectAltName=IP:127.0.0.1\\n' > '${ext}'`]);
  ssl(
    "x509",
    "-req",
    "-in",
    p("server.csr"),
    "-CA",
    p("ca.pem"),
    "-CAkey",
    p("ca.key"),
    "-CAcreateserial",
    "-days",
    "2",
    "-extfile",
    ext,
    "-out",
    p("server.pem"),
  );
  return { ca: p("ca.pem"), cert: readFileSync(p("server.pem")), key: readFileSync(p("server.key")) };
}

// A minisign public key of random bytes, and a signature in its name that matches no file: the
// updater reads both before the download and refuses the downloaded bytes after it.
function minisignPair() {
  const keyId = randomBytes(8);
  const pub = Buffer.concat([Buffer.from("Ed"), keyId, randomBytes(32)]).toString("base64");
  const keyFile = `untrusted comment: test key\n${pub}\n`;
  const sig = Buffer.concat([Buffer.from("ED"), keyId, randomBytes(64)]).toString("base64");
  const sigFile = `untrusted comment: test\n${sig}\ntrusted comment: test\n${randomBytes(64).toString("base64")}\n`;
  return {
    pubkey: Buffer.from(keyFile).toString("base64"),
    signature: Buffer.from(sigFile).toString("base64"),
  };
}

describe("the update dialog", () => {
  let dir;
  let server;
  let bridge;
  let browser;
  let page;
  const problems = [];
  const artifact = randomBytes(600_000);
  const state = { version: "9.9.0", notes: "更快的专注计时\n新的报告页", checks: 0, downloads: 0 };
  let keys;
  let base;
  let unwritable;

  // Waits for the dialog; failing, says which dialogs the page shows instead.
  async function shownOrSay(wanted) {
    await wanted.waitFor().catch(async (e) => {
      const shown = await page.getByRole("dialog").allInnerTexts();
      assert.fail(`${e.message.split("\n")[0]}; downloads asked: ${state.downloads}; shown: ${JSON.stringify(shown)}`);
    });
  }

  before(async () => {
    mkdirSync(shots, { recursive: true });
    dir = mkdtempSync(join(tmpdir(), "kelmora-e2e-update-"));
    const tls = makeCertificates(dir);
    keys = minisignPair();
    server = createServer({ cert: tls.cert, key: tls.key }, (req, res) => {
      if (req.url === "/latest.json") {
        state.checks++;
        const manifest = JSON.stringify({
          version: state.version,
          notes: state.notes,
          pub_date: "2026-12-20T08:00:00Z",
          platforms: {
            [`linux-${process.arch === "arm64" ? "aarch64" : "x86_64"}`]: {
              url: `${base}/download/kelmora`,
              signature: keys.signature,
            },
          },
        });
        const answer = () => res.writeHead(200, { "content-type": "application/json" }).end(manifest);
        // One check can be held back until the test lets it answer.
        if (state.holdNextCheck) {
          state.holdNextCheck = false;
          state.releaseCheck = answer;
        } else {
          answer();
        }
      } else if (req.url === "/download/kelmora") {
        state.downloads++;
        // Slowly, in twenty parts, so that the page shows the progress on the way; the last part
        // waits for the test's `finishDownload`, so the dialog is still downloading meanwhile.
        res.writeHead(200, { "content-type": "application/octet-stream", "content-length": artifact.length });
        let part = 0;
        const step = artifact.length / 20;
        const timer = setInterval(() => {
          res.write(artifact.subarray(part * step, (part + 1) * step));
          if (++part === 19) {
            clearInterval(timer);
            state.finishDownload = () => res.end(artifact.subarray(part * step));
          }
        }, 200);
      } else {
        res.writeHead(404).end();
      }
    });
    await new Promise((r) => server.listen(0, "127.0.0.1", r));
    base = `https://127.0.0.1:${server.address().port}`;
    bridge = await startBridge({
      env: {
        KELMORA_BRIDGE_UPDATE_ENDPOINT: `${base}/latest.json`,
        KELMORA_BRIDGE_UPDATE_CA: tls.ca,
        KELMORA_BRIDGE_UPDATE_PUBKEY: keys.pubkey,
      },
    });
    browser = await startBrowser();
    page = await watchedPage(browser, problems);
  });

  after(async () => {
    await browser?.close();
    await unwritable?.stop();
    await bridge?.stop();
    await new Promise((r) => server?.close(r) ?? r());
    rmSync(dir, { recursive: true, force: true });
  });

  const dialog = (title) => page.getByRole("dialog", { name: title });
  // Starts the page and waits for its start-up check's answer, whenever the check comes (two
  // seconds after start, later on a loaded machine); the page has handled the answer once the
  // next frames are drawn.
  const startAndAwaitTheCheck = async (start) => {
    const answered = page.waitForResponse(
      (r) => decodeURIComponent(r.url()).includes("/invoke/plugin:updater|check"),
      { timeout: 30_000 },
    );
    await start();
    await (await answered).finished();
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  };
  const skipped = () => page.evaluate(() => localStorage.getItem("kelmora_version_skipped"));

  test("is offered at start; remind later stores nothing, so the next start offers it again", async () => {
    await page.goto(`${bridge.url}/today`);
    const offer = dialog("发现新版本");
    await offer.waitFor({ timeout: 30_000 });
    await offer.getByText("v9.9.0").waitFor();
    await offer.getByText("新的报告页").waitFor();
    await page.screenshot({ path: join(shots, "update-offer.png") });
    await page.emulateMedia({ colorScheme: "dark" });
    await page.screenshot({ path: join(shots, "update-offer-dark.png") });
    await page.emulateMedia({ colorScheme: "light" });
    await offer.getByRole("button", { name: "稍后提醒" }).click();
    await offer.waitFor({ state: "detached" });
    assert.equal(await skipped(), null);

    await page.reload();
    await offer.waitFor({ timeout: 30_000 });
    await offer.getByRole("button", { name: "跳过此版本" }).click();
    await offer.waitFor({ state: "detached" });
    assert.equal(await skipped(), "9.9.0");
  });

  test("a skipped version is not offered at start, but the settings' check offers it", async () => {
    const checks = state.checks;
    await startAndAwaitTheCheck(() => page.reload());
    assert.equal(state.checks, checks + 1, "the start-up check ran");
    assert.equal(await dialog("发现新版本").count(), 0);

    // This start's own check is over before the one asked for, so its answer cannot come in
    // between the offer and the download.
    await startAndAwaitTheCheck(() => page.goto(`${bridge.url}/settings`));
    await page.getByRole("button", { name: "关于" }).click();
    await page.getByRole("button", { name: "检查更新" }).click();
    await dialog("发现新版本").waitFor();
  });

  test("downloads with its progress, cannot be closed meanwhile, and shows a refused signature", async () => {
    await dialog("发现新版本").getByRole("button", { name: "立即更新" }).click();
    const downloading = dialog("正在下载");
    await downloading.waitFor();
    const bar = downloading.getByRole("progressbar", { name: "下载进度" });
    await eventually(async () => Number(await bar.getAttribute("aria-valuenow")) > 0, "the download's progress");
    await downloading.getByText("/ 585.9 KB").waitFor();
    await downloading.getByText("请勿关闭应用，下载完成后将自动安装").waitFor();
    assert.equal(await downloading.getByRole("button", { name: "关闭" }).count(), 0);
    await page.screenshot({ path: join(shots, "update-downloading.png") });
    // Escape and a click on the backdrop leave it open while it downloads.
    await page.keyboard.press("Escape");
    await page.mouse.click(5, 5);
    if ((await downloading.count()) !== 1) {
      const shown = await page.getByRole("dialog").allInnerTexts();
      assert.fail(`the dialog stays open while it downloads; shown: ${JSON.stringify(shown)}`);
    }
    await eventually(() => state.finishDownload, "the download's last part");
    state.finishDownload();

    const failed = dialog("更新失败");
    await shownOrSay(failed);
    await failed.getByText(/Invalid update signature/).waitFor();
    await page.screenshot({ path: join(shots, "update-failed.png") });
    // Retry checks again by force: the offer returns.
    await failed.getByRole("button", { name: "重试" }).click();
    const offer = dialog("发现新版本");
    await offer.waitFor();
    await offer.getByRole("button", { name: "关闭" }).click();
    await offer.waitFor({ state: "detached" });
  });

  test("the settings' check says when the running version is the newest", async () => {
    state.version = "0.0.1";
    await page.getByRole("button", { name: "检查更新" }).click();
    await toastOf(page, "已是最新版本").first().waitFor();
    assert.equal(await dialog("发现新版本").count(), 0);
    // The refused download is logged by design: its console line and its 400 answer.
    assert.deepEqual(
      problems.filter((p) => !p.includes("[VersionCheck] 下载安装失败:") && !p.includes("status of 400")),
      [],
    );
  });

  test("a check that answers while the download runs leaves the download's view alone", async () => {
    state.version = "9.9.1";
    state.finishDownload = null;
    // The page's clock stands still and moves on only in small steps, far less than the two
    // seconds before the start-up check, until the settings' check has gone out and is held.
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 1000);
    await page.goto(`${bridge.url}/settings`);
    const about = page.getByRole("button", { name: "关于" });
    await eventually(async () => {
      await page.clock.runFor(20);
      return (await about.count()) === 1;
    }, "the settings page");
    await about.click();
    const checks = state.checks;
    state.holdNextCheck = true;
    await page.getByRole("button", { name: "检查更新" }).click();
    await eventually(() => state.releaseCheck, "the settings' check reaching the server");
    assert.equal(state.checks, checks + 1, "only the settings' check went out");

    // Time flows again: the start-up check offers the update.
    await page.clock.resume();
    await dialog("发现新版本").getByText("v9.9.1").waitFor({ timeout: 30_000 });
    await page.clock.resume();
    await dialog("发现新版本").getByRole("button", { name: "立即更新" }).click();
    const downloading = dialog("正在下载");
    const bar = downloading.getByRole("progressbar", { name: "下载进度" });
    await eventually(
      async () => Number(await bar.getAttribute("aria-valuenow")) > 0,
      "the download's progress",
    );

    const answered = page.waitForResponse((r) =>
      decodeURIComponent(r.url()).includes("/invoke/plugin:updater|check"),
    );
    state.releaseCheck();
    await (await answered).finished();
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await page.keyboard.press("Escape");
    if ((await downloading.count()) !== 1) {
      const shown = await page.getByRole("dialog").allInnerTexts();
      assert.fail(`the download's view stays after the late answer; shown: ${JSON.stringify(shown)}`);
    }
    await eventually(
      async () => Number(await bar.getAttribute("aria-valuenow")) >= 90,
      "the download going on",
    );

    await eventually(() => state.finishDownload, "the download's last part");
    state.finishDownload();
    const failed = dialog("更新失败");
    await shownOrSay(failed);
    await failed.getByRole("button", { name: "关闭" }).click();
    await failed.waitFor({ state: "detached" });
  });

  test("a program whose folder cannot be written is told at once, before the download", async () => {
    // The program's folder is gone (its folder cannot take the new program, as /usr/bin for a
    // user cannot; for root too).
    const folder = join(dir, "gone");
    unwritable = await startBridge({
      env: {
        KELMORA_BRIDGE_UPDATE_ENDPOINT: `${base}/latest.json`,
        KELMORA_BRIDGE_UPDATE_CA: join(dir, "ca.pem"),
        KELMORA_BRIDGE_UPDATE_PUBKEY: keys.pubkey,
        KELMORA_BRIDGE_UPDATE_INSTALL_PATH: join(folder, "kelmora"),
      },
    });
    await page.clock.resume();
    const downloads = state.downloads;
    await page.goto(`${unwritable.url}/today`);
    const offer = dialog("发现新版本");
    await offer.waitFor({ timeout: 30_000 });
    await offer.getByRole("button", { name: "立即更新" }).click();
    const failed = dialog("更新失败");
    await shownOrSay(failed);
    await failed
      .getByText(`the folder ${folder} that holds the program cannot be written`, { exact: false })
      .waitFor();
    assert.equal(state.downloads, downloads, "nothing was downloaded");
    await page.screenshot({ path: join(shots, "update-folder-not-writable.png") });
    await failed.getByRole("button", { name: "关闭" }).click();
    await failed.waitFor({ state: "detached" });
  });
});
