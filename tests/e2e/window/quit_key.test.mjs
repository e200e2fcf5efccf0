// Ctrl+Q in the real window ends the program as the tray's "Quit" does: with 0, the run's own
// folder removed. The keys are real X key presses (xdotool), as a keyboard gives them, since the
// accelerator belongs to the GTK window and WebDriver's keys reach the page alone. Ctrl+Q quits
// from inside a text field too, where the plain letter still types.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { after, before, describe, test } from "node:test";
import { ProgramWindow } from "./harness.mjs";

const run = promisify(execFile);

describe("Ctrl+Q in the real window", () => {
  let w;

  // Presses `keys` (xdotool's names) in the program's window, once it has the keyboard focus.
  async function keyboard(...keys) {
    const { stdout } = await run("xdotool", ["search", "--sync", "--onlyvisible", "--pid", String(w.pid), "--name", "^Kelmora$"]);
    const window = stdout.trim().split("\n")[0];
    await run("xdotool", ["windowfocus", "--sync", window]);
    await w.eventually(async () => (await run("xdotool", ["getwindowfocus"])).stdout.trim() === window, "the window to have the focus");
    // The page's field has the focus inside the window again.
    await w.eventually(() => w.session.executeScript("return document.hasFocus() && document.activeElement?.tagName === 'INPUT';"), "the field to have the focus");
    await run("xdotool", ["key", ...keys]);
  }

  before(async () => {
    w = await ProgramWindow.start();
    await w.find("heading", "今天");
  });

  after(async () => {
    await w?.stop();
  });

  test("quits from inside a text field, with 0", async () => {
    await w.go("/inbox");
    const input = await w.find("textbox", "添加到收件箱...");
    await input.click();
    await keyboard("q");
    await w.eventually(async () => (await input.getAttribute("value")) === "q", "the letter q in the field");
    await keyboard("ctrl+q");
    assert.equal(await w.exited(), "0");
    assert.equal(await w.stop(), "0");
    assert.ok(w.runtimeLeft, "the runtime folder was read");
    assert.deepEqual(w.runtimeLeft.filter((name) => name.startsWith("kelmora")), []);
  });
});
