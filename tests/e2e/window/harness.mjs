// Starts the desktop program itself under WebKitWebDriver (its "--automation" switch) on an empty
// data directory and drives its window: the real page in WebKitGTK on the real backend, over the
// real message handler and schemes. Run inside Xvfb and a private D-Bus session
// (scripts/suites.d/window_e2e.sh).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { test } from "node:test";
import { Builder, Key } from "selenium-webdriver";

export { Key };

// What a tool prints, once it has ended well.
function output(program, args) {
  return new Promise((done, fail) => {
    const p = spawn(program, args, { stdio: ["ignore", "pipe", "pipe"] });
    let out = "";
    let err = "";
    p.stdout.on("data", (d) => (out += d));
    p.stderr.on("data", (d) => (err += d));
    p.once("error", fail);
    p.once("close", (code) => (code === 0 ? done(out) : fail(new Error(`${program} ended with ${code}: ${err}`))));
  });
}

export const root = resolve(dirname(fileURLToPath(import.meta.url)), "../../..");
export const shots = join(root, "build/e2e/window");
export const ORIGIN = "kelmora://localhost";

const programPath = process.env.KELMORA_PROGRAM ?? join(root, "build/kelmora");
const driverPath = process.env.KELMORA_WEBDRIVER ?? "/usr/bin/WebKitWebDriver";

// Generous: a 2-core machine running several suites at once is slow, and every wait ends as soon
// as its condition holds.
export const WAIT_MS = 30_000;

// A port of 127.0.0.1 that nothing listens on.
export async function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

async function waitForDriver(url, driver) {
  const end = Date.now() + WAIT_MS;
  while (Date.now() < end) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${driver.exitCode}`);
    try {
      const res = await fetch(`${url}/status`);
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error("WebKitWebDriver did not start listening");
}

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

// In the page: the first visible element of an ARIA role whose accessible name matches, inside
// `scope` (or the document), skipping what a modal dialog hides from assistive technology. A
// small subset of the accessible-name rules: enough for our own markup.
const FIND = `
const [role, name, isRegex, exact, scope, all] = arguments;
const selectors = {
  button: "button, [role=button]",
  link: "a[href], [role=link]",
  textbox: "input:not([type]), input[type=text], input[type=search], input[type=url], textarea, [role=textbox]",
  dialog: "[role=dialog], [role=alertdialog], dialog",
  menuitem: "[role=menuitem], [role=menuitemradio], [role=menuitemcheckbox]",
  list: "ul, ol, [role=list]",
  listitem: "li, [role=listitem]",
  article: "article, [role=article]",
  heading: "h1, h2, h3, h4, h5, h6, [role=heading]",
  complementary: "aside, [role=complementary]",
  navigation: "nav, [role=navigation]",
  radio: "input[type=radio], [role=radio]",
  checkbox: "input[type=checkbox], [role=checkbox]",
  region: "section, [role=region]",
  option: "[role=option], option",
  combobox: "select, [role=combobox]",
  tab: "[role=tab]",
  main: "main, [role=main]",
  "*": "[aria-label], [aria-labelledby]",
};
const text = (el) => (el.innerText ?? el.textContent ?? "").replace(/\\s+/g, " ").trim();
const nameOf = (el) => {
  const by = el.getAttribute("aria-labelledby");
  if (by) return by.split(/\\s+/).map((id) => document.getElementById(id)).filter(Boolean).map(text).join(" ");
  const label = el.getAttribute("aria-label");
  if (label) return label.trim();
  if (el.labels && el.labels.length) return [...el.labels].map(text).join(" ");
  if (el.matches("input, textarea")) return el.getAttribute("placeholder") || el.getAttribute("title") || "";
  return text(el) || el.getAttribute("title") || "";
};
const re = isRegex ? new RegExp(name) : null;
const matches = (n) => name === null || (re ? re.test(n) : exact ? n === name : n.includes(name));
const found = [...(scope ?? document).querySelectorAll(selectors[role] ?? "[role=" + role + "]")].filter((el) => {
  const own = el.getAttribute("role");
  if (role !== "*" && own && own !== role && !(role === "dialog" && own === "alertdialog")) return false;
  if (!own && role === "region" && !el.hasAttribute("aria-label") && !el.hasAttribute("aria-labelledby")) return false;
  if (el.closest("[aria-hidden=true], [inert]")) return false;
  if (!el.getClientRects().length || getComputedStyle(el).visibility === "hidden") return false;
  return matches(nameOf(el));
});
return all ? found : found[0] ?? null;
`;

// Calls a backend command from the page, through the program's own transport.
const INVOKE = `
const [cmd, args, done] = arguments;
window.__KELMORA__.invoke(cmd, args).then(
  (value) => done({ ok: true, value }),
  (error) => done({ ok: false, error: String(error) }),
);
`;

// Collects what the page reports as errors from now on (uncaught errors, rejections, console
// errors); installed again after every load.
const WATCH = `
if (!window.__kelmoraProblems) {
  window.__kelmoraProblems = [];
  const push = (t) => window.__kelmoraProblems.push(t);
  addEventListener("error", (e) => push("page error: " + e.message));
  addEventListener("unhandledrejection", (e) => push("unhandled rejection: " + String(e.reason)));
  const original = console.error.bind(console);
  console.error = (...a) => { push("console: " + a.map(String).join(" ")); original(...a); };
}
`;

// The freedesktop notifications sent on this session bus: notification-daemon answers them and
// dbus-monitor records each Notify call's strings (app name, icon, summary, body).
export async function watchNotifications() {
  const daemon = spawn("/usr/lib/notification-daemon/notification-daemon", ["--replace"], {
    stdio: "ignore",
    env: { ...process.env, GTK_A11Y: "none" },
  });
  const monitor = spawn(
    "dbus-monitor",
    ["--session", "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"],
    { stdio: ["ignore", "pipe", "ignore"] },
  );
  const calls = [];
  let text = "";
  monitor.stdout.setEncoding("utf8");
  monitor.stdout.on("data", (d) => {
    text += d;
    // A call is its header line and the argument lines under it.
    const blocks = text.split(/\n(?=method call )/);
    text = blocks.pop();
    for (const b of blocks) if (b.startsWith("method call ")) calls.push([...b.matchAll(/^ {3}string "(.*)"$/gm)].map((m) => m[1]));
  });
  const owned = async () =>
    new Promise((r) => {
      const q = spawn("dbus-send", ["--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.Notifications"], { stdio: ["ignore", "pipe", "ignore"] });
      let out = "";
      q.stdout.on("data", (d) => (out += d));
      q.on("close", () => r(/boolean true/.test(out)));
    });
  const end = Date.now() + WAIT_MS;
  while (!(await owned())) {
    if (Date.now() > end) throw new Error("notification-daemon did not take its bus name");
    await new Promise((r) => setTimeout(r, 100));
  }
  return {
    // Every call so far, with the monitor's last block once the next one has begun; read after
    // a short settle by eventually().
    calls: () => [...calls, ...(text.startsWith("method call ") ? [[...text.matchAll(/^ {3}string "(.*)"$/gm)].map((m) => m[1])] : [])],
    stop() {
      monitor.kill();
      daemon.kill();
    },
  };
}

// The last test of a file's group: ending the session closes the window, and the program then
// ends by itself with status 0. `get` answers the group's window.
export function sessionEndTest(get) {
  test("ending the session closes the window and ends the program", async () => {
    assert.equal(await get().stop(), "0");
  });
}

// A session bus of its own, for a program and the stand-in services a test gives it. It starts
// nothing on demand, so only what the test starts answers on it.
export async function privateBus() {
  const dir = mkdtempSync(join(tmpdir(), "kelmora-bus-"));
  const config = join(dir, "bus.conf");
  writeFileSync(
    config,
    [
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"",
      ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">',
      "<busconfig>",
      "  <type>session</type>",
      `  <listen>unix:dir=${dir}</listen>`,
      "  <auth>EXTERNAL</auth>",
      '  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>',
      "</busconfig>",
      "",
    ].join("\n"),
  );
  const daemon = spawn("dbus-daemon", [`--config-file=${config}`, "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const address = await firstLine(daemon, "dbus-daemon");
  return {
    address,
    stop() {
      daemon.kill();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// The first line `child` writes to its standard output.
export function firstLine(child, what) {
  return new Promise((resolveLine, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error(`${what} wrote no line within ${WAIT_MS} ms`)), WAIT_MS);
    child.stdout.setEncoding("utf8");
    const onData = (d) => {
      text += d;
      const end = text.indexOf("\n");
      if (end < 0) return;
      clearTimeout(timer);
      child.stdout.off("data", onData);
      resolveLine(text.slice(0, end));
    };
    child.stdout.on("data", onData);
    child.once("exit", (code) => reject(new Error(`${what} ended with ${code} before its first line`)));
  });
}

// The session's accessibility bus, started before the first program. The session bus starts
// its launcher on demand, with the session bus's own environment, which lacks the display when
// the session was begun before the X server (`dbus-run-session -- xvfb-run`); without a display
// every session on the machine takes the same socket (~/.cache/at-spi/bus), and runs side by side
// then find each other's programs on it, or lose it when another run ends. Given the display
// (and its key: the registry the bus starts opens it, and ends when it cannot), the launcher
// takes a socket of that display's own. Waited for once, until the bus answers; a run without a
// session bus goes on without it.
let accessibilityBus = null;
function sessionAccessibilityBus() {
  accessibilityBus ??= (async () => {
    if (!process.env.DISPLAY) return;
    const display = ["DISPLAY", "XAUTHORITY"].filter((k) => process.env[k]).flatMap((k) => [k, process.env[k]]);
    const send = (...args) => output("dbus-send", ["--session", "--print-reply", ...args]);
    await send(
      "--dest=org.freedesktop.DBus",
      "/org/freedesktop/DBus",
      "org.freedesktop.DBus.UpdateActivationEnvironment",
      `dict:string:string:${display.join(",")}`,
    );
    await send(`--reply-timeout=${4 * WAIT_MS}`, "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress");
  })().catch(() => {});
  return accessibilityBus;
}

export class ProgramWindow {
  // `prepare(dataHome, home)` may fill the data directory (XDG_DATA_HOME) and the configuration
  // folder (`home`/config, XDG_CONFIG_HOME) before the program starts; `env` is added to the
  // program's environment. `browser` starts another WebKitGTK program in its place (the bare
  // window the benchmarks compare with): its path, its arguments and the name it gives the driver.
  static async start({ prepare = null, env = {}, browser = null } = {}) {
    const program = browser?.path ?? programPath;
    const home = mkdtempSync(join(tmpdir(), "kelmora-window-"));
    for (const d of ["data", "config", "cache", "runtime"]) mkdirSync(join(home, d), { mode: 0o700 });
    if (prepare) await prepare(join(home, "data"), home);
    // The program is started by WebKitWebDriver; a wrapper records its process id, its output
    // and how it ended.
    const wrapper = join(home, "kelmora.sh");
    writeFileSync(
      wrapper,
      [
        "#!/bin/sh",
        `"${program}" "$@" >"${home}/program.log" 2>&1 &`,
        `echo $! > "${home}/pid"`,
        "wait $!",
        // Written whole, then renamed: a reader never sees the file empty.
        `echo $? > "${home}/exit.part" && mv "${home}/exit.part" "${home}/exit"`,
        "",
      ].join("\n"),
    );
    chmodSync(wrapper, 0o755);
    await sessionAccessibilityBus();
    const port = await freePort();
    const url = `http://127.0.0.1:${port}`;
    const driver = spawn(driverPath, [`--port=${port}`, "--host=127.0.0.1"], {
      env: {
        ...process.env,
        XDG_DATA_HOME: join(home, "data"),
        XDG_CONFIG_HOME: join(home, "config"),
        XDG_CACHE_HOME: join(home, "cache"),
        XDG_RUNTIME_DIR: join(home, "runtime"),
        LANG: "C.UTF-8",
        ...env,
      },
      stdio: ["ignore", "ignore", "inherit"],
    });
    try {
      await waitForDriver(url, driver);
      const session = await new Builder()
        .usingServer(url)
        .withCapabilities({
          browserName: browser?.name ?? "Kelmora",
          "webkitgtk:browserOptions": { binary: wrapper, args: browser?.args ?? ["--automation"] },
        })
        .build();
      const w = new ProgramWindow(session, driver, home);
      w.pid = Number(readFileSync(join(home, "pid"), "utf8"));
      if (!w.pid) throw new Error("the program's process id was not recorded");
      await session.manage().setTimeouts({ script: WAIT_MS, pageLoad: 60_000 });
      return w;
    } catch (e) {
      driver.kill("SIGTERM");
      throw e;
    }
  }

  constructor(session, driver, home) {
    this.session = session;
    this.driver = driver;
    this.home = home;
    this.dataDir = join(home, "data", "com.kelmora.app");
  }

  // Ends the session, which closes the window; the program must then end by itself, with 0.
  // Answers how it ended: "0", another exit status, or "running". Ends it once: a later call
  // answers the same.
  stop() {
    this.ended ??= this.#end();
    return this.ended;
  }

  async #end() {
    const exitFile = join(this.home, "exit");
    let ended = "running";
    try {
      // A program that has ended by itself (Ctrl+Q) has no session left to end.
      if (!existsSync(exitFile)) await this.session.quit();
      const end = Date.now() + WAIT_MS;
      while (Date.now() < end && !existsSync(exitFile)) await new Promise((r) => setTimeout(r, 100));
      if (existsSync(exitFile)) ended = readFileSync(exitFile, "utf8").trim();
    } finally {
      if (this.driver.exitCode === null) {
        const exited = new Promise((r) => this.driver.once("exit", r));
        this.driver.kill("SIGTERM");
        await exited;
      }
      if (alive(this.pid)) process.kill(this.pid, "SIGKILL");
      if (this.clipboardOwner?.exitCode === null) this.clipboardOwner.kill();
      // What the run left in its runtime folder, looked at once the program has ended.
      try {
        this.runtimeLeft = readdirSync(join(this.home, "runtime"));
      } catch {
        this.runtimeLeft = null;
      }
      // The web processes may still be writing their caches for a moment after the program ends;
      // a scratch folder left behind in /tmp is no failure of the program.
      try {
        rmSync(this.home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
      } catch (e) {
        console.warn(`left ${this.home}: ${e.message}`);
      }
    }
    return ended;
  }

  // Waits for the program to end by itself (not through the session) and answers its exit status.
  async exited() {
    const exitFile = join(this.home, "exit");
    await this.eventually(() => existsSync(exitFile), "the program to end");
    return readFileSync(exitFile, "utf8").trim();
  }

  programLog() {
    try {
      return readFileSync(join(this.home, "program.log"), "utf8");
    } catch {
      return "";
    }
  }

  // Opens a route of the page and waits for the frame.
  async go(path) {
    await this.session.get(`${ORIGIN}${path}`);
    await this.find("navigation", "主导航");
    await this.session.executeScript(WATCH);
  }

  // What the page reported as errors since the last look. A build without the publisher's
  // public key offers no updates, and the start-up check logs that by design.
  async problems() {
    const p = (await this.session.executeScript("return window.__kelmoraProblems ?? [];")).filter(
      (m) => !m.includes("[VersionCheck] 检查更新失败: The updater has no public key configured"),
    );
    await this.session.executeScript("if (window.__kelmoraProblems) window.__kelmoraProblems.length = 0;");
    return p;
  }

  query(role, name, { within = null, exact = true, all = false } = {}) {
    const isRegex = name instanceof RegExp;
    return this.session.executeScript(FIND, role, isRegex ? name.source : name, isRegex, exact, within, all);
  }

  // Waits until `check` answers something truthy. A look that fails (the driver can catch the
  // page between two renders) counts as not yet; the last such failure is told on a timeout.
  async #waitFor(check, failure) {
    let last = null;
    let value = null;
    await this.session
      .wait(async () => {
        try {
          return (value = await check());
        } catch (e) {
          last = e;
          return false;
        }
      }, WAIT_MS)
      .catch(() => assert.fail(last ? `${failure} (last look failed: ${last.message})` : failure));
    return value;
  }

  // Waits for the element of `role` named `name`.
  find(role, name, opts = {}) {
    return this.#waitFor(
      () => this.query(role, name, opts),
      `no ${role} named ${name} within ${WAIT_MS} ms`,
    );
  }

  async gone(role, name, opts = {}) {
    await this.#waitFor(
      async () => !(await this.query(role, name, opts)),
      `the ${role} named ${name} is still there`,
    );
  }

  async count(role, name, opts = {}) {
    return (await this.query(role, name, { ...opts, all: true })).length;
  }

  async click(role, name, opts = {}) {
    const el = await this.find(role, name, opts);
    await el.click();
    return el;
  }

  // Replaces a field's text as a user would: select all, then type.
  async fill(el, text) {
    await el.click();
    await el.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
    if (text) await el.sendKeys(text);
  }

  // Presses a key chord on whatever has the focus, e.g. press(Key.CONTROL, "n").
  async press(...keys) {
    const actions = this.session.actions();
    const modifiers = keys.slice(0, -1);
    for (const k of modifiers) actions.keyDown(k);
    actions.sendKeys(keys.at(-1));
    for (const k of modifiers.reverse()) actions.keyUp(k);
    await actions.perform();
  }

  async text(el) {
    return (await el.getText()).replace(/\s+/g, " ").trim();
  }

  // A toast with this text (sonner), waited for.
  async toast(text) {
    let el = null;
    await this.session
      .wait(async () => {
        el = await this.session.executeScript(
          `return [...document.querySelectorAll("[data-sonner-toast]")].find((t) => t.textContent.includes(arguments[0])) ?? null;`,
          text,
        );
        return el;
      }, WAIT_MS)
      .catch(() => assert.fail(`no toast "${text}"`));
    return el;
  }

  // Toasts lie over the bottom right; move the pointer away (hovering holds them) and wait them out.
  async clearToasts() {
    await this.session.actions().move({ x: 5, y: 5 }).perform();
    await this.session.wait(
      async () => !(await this.session.executeScript(`return document.querySelector("[data-sonner-toast]") !== null;`)),
      WAIT_MS,
    );
  }

  async invoke(cmd, args = {}) {
    const r = await this.session.executeAsyncScript(INVOKE, cmd, args);
    if (!r.ok) throw new Error(`${cmd}: ${r.error}`);
    return r.value ?? null;
  }

  // Waits until `check` answers something truthy (the backend holding what the page was asked),
  // for `ms` at most.
  async eventually(check, what, ms = WAIT_MS) {
    const end = Date.now() + ms;
    for (;;) {
      const v = await check();
      if (v) return v;
      if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  async path() {
    return new URL(await this.session.getCurrentUrl()).pathname;
  }

  // Puts a PNG image on the X clipboard, as a screenshot tool would (xclip owns the selection
  // until stop()).
  async clipboardImage(png) {
    const file = join(this.home, "clipboard.png");
    writeFileSync(file, png);
    const owner = spawn("xclip", ["-selection", "clipboard", "-t", "image/png", "-i", file], { stdio: "ignore" });
    this.clipboardOwner = owner;
    // xclip serves the selection once it owns it; ask for it to know that moment.
    await this.eventually(async () => {
      const out = await new Promise((r) => {
        const probe = spawn("xclip", ["-selection", "clipboard", "-t", "TARGETS", "-o"], { stdio: ["ignore", "pipe", "ignore"] });
        let text = "";
        probe.stdout.on("data", (d) => (text += d));
        probe.on("close", () => r(text));
      });
      return out.includes("image/png");
    }, "the clipboard to hold the image");
    return { stop: () => owner.kill() };
  }

  // The window as the X server shows it, written to build/e2e/window/<name>.png. Taken from the
  // display, not through the driver: what the user sees, and WebKit's own snapshot of a view that
  // paints on the CPU never answers after its first.
  async shot(name) {
    mkdirSync(shots, { recursive: true });
    // The last changes painted first: two animation frames.
    await this.session.executeAsyncScript(
      "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));",
    );
    const [id] = (await output("xdotool", ["search", "--onlyvisible", "--pid", String(this.pid), "--name", "^Kelmora$"]))
      .split("\n")
      .filter(Boolean);
    if (!id) throw new Error("the program's window is not on the display");
    await output("import", ["-window", id, join(shots, `${name}.png`)]);
  }
}
