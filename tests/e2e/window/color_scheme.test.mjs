// The page's light or dark theme follows the desktop's colour-scheme preference, which GNOME and
// other desktops state through the XDG settings portal: read at start and followed while the
// window is open. Where no portal answers, or it states no preference, GTK's own dark setting
// holds. Each program runs on a session bus of the test's own with a stand-in portal
// (settings_portal.py) or none.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { ProgramWindow, firstLine, privateBus, root, WAIT_MS } from "./harness.mjs";

const portalScript = join(root, "tests/e2e/window/settings_portal.py");

async function startPortal(bus, args) {
  const child = spawn("/usr/bin/python3", [portalScript, ...args], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address },
    stdio: ["pipe", "pipe", "inherit"],
  });
  assert.equal(await firstLine(child, "the stand-in portal"), "ready");
  const lines = [];
  let text = "";
  child.stdout.on("data", (d) => {
    text += d;
    const parts = text.split("\n");
    text = parts.pop();
    lines.push(...parts);
  });
  return {
    // Sends the new value as SettingChanged; answers once it has gone out.
    async set(value) {
      const before = lines.length;
      child.stdin.write(`${value}\n`);
      const end = Date.now() + WAIT_MS;
      while (!lines.slice(before).includes(`changed ${value}`)) {
        if (Date.now() > end) assert.fail(`the portal did not send ${value}`);
        await new Promise((r) => setTimeout(r, 50));
      }
    },
    // Answers once it has ended, so that the next portal can take the name.
    stop() {
      if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
      const ended = new Promise((r) => child.once("exit", r));
      child.kill();
      return ended;
    },
  };
}

// GTK's own setting, in the settings file of the program's configuration folder.
const gtkDark = (dataHome, home) => {
  mkdirSync(join(home, "config", "gtk-3.0"));
  writeFileSync(join(home, "config", "gtk-3.0", "settings.ini"), "[Settings]\ngtk-application-prefer-dark-theme=true\n");
};

// The scheme the page's stylesheet has taken ("light" or "dark"), waited for.
async function schemeBecomes(w, scheme) {
  const end = Date.now() + WAIT_MS;
  for (;;) {
    const seen = await w.session.executeScript("return getComputedStyle(document.documentElement).colorScheme;");
    if (seen === scheme) return;
    if (Date.now() > end) assert.fail(`the page's scheme is ${seen}, not ${scheme}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

const cases = [
  {
    name: "a portal's dark preference at start, then its changes while the window is open",
    portal: ["1"],
    // After each value the portal sends, the scheme the page must take; GTK's own setting is light.
    steps: [[null, "dark"], [2, "light"], [1, "dark"], [0, "light"], [1, "dark"]],
  },
  {
    name: "an older portal that has Read only",
    portal: ["--read-only", "1"],
    steps: [[null, "dark"], [2, "light"]],
  },
  {
    name: "no stated preference: GTK's dark setting, until the portal states one",
    portal: ["0"],
    gtk: gtkDark,
    steps: [[null, "dark"], [2, "light"], [0, "dark"]],
  },
  {
    name: "no portal: GTK's dark setting",
    portal: null,
    gtk: gtkDark,
    steps: [[null, "dark"]],
  },
];

describe("the page's colour scheme follows the desktop", () => {
  let bus;

  before(async () => {
    bus = await privateBus();
  });

  after(() => bus?.stop());

  for (const c of cases) {
    test(c.name, async () => {
      const portal = c.portal ? await startPortal(bus, c.portal) : null;
      let w;
      try {
        w = await ProgramWindow.start({ prepare: c.gtk, env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
        await w.find("heading", "今天");
        for (const [value, scheme] of c.steps) {
          if (value !== null) await portal.set(value);
          await schemeBecomes(w, scheme);
        }
        assert.deepEqual(await w.problems(), []);
        assert.equal(await w.stop(), "0");
      } finally {
        await w?.stop();
        await portal?.stop();
      }
    });
  }
});
