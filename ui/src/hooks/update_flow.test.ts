import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell } from "@/ipc/fake_shell";
import { useUpdateStore } from "@/stores/update_store";
import {
  SKIPPED_VERSION_KEY,
  checkForUpdate,
  closeModal,
  remindLater,
  retry,
  skipVersion,
  startDownloadAndInstall,
} from "./update_flow";

let fake: FakeShell;
let storage: Map<string, string>;
const state = () => useUpdateStore.getState();
const offer = (version = "1.15.0", body: string | null = "Faster focus sessions") => ({
  rid: 7,
  version,
  currentVersion: "1.14.0",
  body,
  date: null,
  rawJson: {},
});

beforeEach(() => {
  fake = new FakeShell();
  fake.install();
  storage = new Map();
  vi.stubGlobal("localStorage", {
    getItem: (k: string) => storage.get(k) ?? null,
    setItem: (k: string, v: string) => void storage.set(k, v),
  });
  vi.spyOn(console, "error").mockImplementation(() => {});
  state().reset();
  fake.on("plugin:os|os_type", () => "linux");
});
afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

// Answers download_and_install by sending the given progress events on its channel first.
function downloadSends(events: unknown[], outcome: () => unknown = () => null) {
  fake.on("plugin:updater|download_and_install", (args) => {
    const channel = (args.onEvent as { id: number }).id;
    expect(args.rid).toBe(7);
    for (const e of events) fake.deliver(channel, e);
    return outcome();
  });
}

describe("checkForUpdate", () => {
  it("offers a newer version and opens the dialog; empty notes get the placeholder", async () => {
    fake.on("plugin:updater|check", () => offer("1.15.0", ""));
    await expect(checkForUpdate()).resolves.toEqual({ status: "available", version: "1.15.0" });
    expect(state()).toMatchObject({
      status: "available",
      showUpdateModal: true,
      updateInfo: { version: "1.15.0", notes: "暂无更新说明", currentVersion: "1.14.0" },
    });
  });

  it("answers latest when nothing is newer", async () => {
    fake.on("plugin:updater|check", () => null);
    await expect(checkForUpdate()).resolves.toEqual({ status: "latest" });
    expect(state()).toMatchObject({ status: "idle", showUpdateModal: false });
  });

  it("passes over the skipped version unless forced, and offers any other", async () => {
    storage.set(SKIPPED_VERSION_KEY, "1.15.0");
    fake.on("plugin:updater|check", () => offer("1.15.0"));
    await expect(checkForUpdate(false)).resolves.toEqual({ status: "skipped" });
    expect(state()).toMatchObject({ status: "idle", showUpdateModal: false, updateInfo: null });
    await expect(checkForUpdate(true)).resolves.toMatchObject({ status: "available" });

    state().reset();
    fake.on("plugin:updater|check", () => offer("1.15.1"));
    await expect(checkForUpdate(false)).resolves.toMatchObject({ status: "available", version: "1.15.1" });
  });

  it("a storage that cannot be read skips nothing", async () => {
    vi.stubGlobal("localStorage", {
      getItem: () => {
        throw new Error("denied");
      },
    });
    fake.on("plugin:updater|check", () => offer());
    await expect(checkForUpdate()).resolves.toMatchObject({ status: "available" });
  });

  it("a failed check answers the error and never opens the dialog", async () => {
    fake.on("plugin:updater|check", () => {
      throw "Failed to fetch the update manifest: timeout";
    });
    await expect(checkForUpdate(true)).resolves.toEqual({
      status: "error",
      message: "Failed to fetch the update manifest: timeout",
    });
    expect(state()).toMatchObject({ status: "idle", showUpdateModal: false });
  });
});

describe("download and installation", () => {
  beforeEach(async () => {
    fake.on("plugin:updater|check", () => offer());
    await checkForUpdate();
  });

  it("counts progress against the announced total, installs, then restarts", async () => {
    const seen: unknown[] = [];
    downloadSends([
      { event: "Started", data: { contentLength: 2_000_000 } },
      { event: "Progress", data: { chunkLength: 600_000 } },
      { event: "Progress", data: { chunkLength: 400_000 } },
    ]);
    fake.on("plugin:process|restart", () => {
      seen.push(state().status, state().progress);
      return null;
    });
    await startDownloadAndInstall();
    expect(seen).toEqual(["downloading", { downloaded: 1_000_000, total: 2_000_000, percent: 50 }]);
    expect(fake.argsOf("plugin:process|exit")).toEqual([]);
  });

  it("stays at 0 % without a total, and Finished moves to installing; Windows exits", async () => {
    fake.on("plugin:os|os_type", () => "windows");
    downloadSends([
      { event: "Started", data: {} },
      { event: "Progress", data: { chunkLength: 10 } },
      { event: "Finished" },
    ]);
    fake.on("plugin:process|exit", () => null);
    await startDownloadAndInstall();
    expect(state().progress).toEqual({ downloaded: 10, total: null, percent: 0 });
    expect(state().status).toBe("installing");
    expect(fake.argsOf("plugin:process|exit")).toEqual([{ code: 0 }]);
  });

  it("a bad signature shows the error and keeps the offer; retry checks again by force", async () => {
    downloadSends([{ event: "Started", data: { contentLength: 5 } }], () => {
      throw "Failed to verify the update's signature";
    });
    await startDownloadAndInstall();
    expect(state()).toMatchObject({
      status: "error",
      errorMessage: "Failed to verify the update's signature",
      showUpdateModal: true,
      updateInfo: { version: "1.15.0" },
    });
    closeModal(); // closing from the error view is allowed
    expect(state()).toMatchObject({ status: "idle", showUpdateModal: false });

    state().setStatus("error");
    storage.set(SKIPPED_VERSION_KEY, "1.15.0");
    await retry();
    expect(state()).toMatchObject({ status: "available", errorMessage: null, showUpdateModal: true });
  });

  it("does nothing without an offered update", async () => {
    state().reset();
    await startDownloadAndInstall();
    expect(fake.argsOf("plugin:updater|download_and_install")).toEqual([]);
    expect(state().status).toBe("idle");
  });
});

describe("the dialog's choices", () => {
  beforeEach(async () => {
    fake.on("plugin:updater|check", () => offer());
    await checkForUpdate();
  });

  it("skip remembers the version; remind later remembers nothing", () => {
    remindLater();
    expect(storage.has(SKIPPED_VERSION_KEY)).toBe(false);
    expect(state()).toMatchObject({ status: "idle", showUpdateModal: false });
    skipVersion();
    expect(storage.get(SKIPPED_VERSION_KEY)).toBe("1.15.0");
  });

  it.each(["downloading", "installing"] as const)("close is refused while %s", (status) => {
    state().setStatus(status);
    closeModal();
    expect(state()).toMatchObject({ status, showUpdateModal: true });
  });
});

// A check that answers after "立即更新" must leave the download, its progress and the dialog alone.
describe("a check that overlaps a download", () => {
  type Answer = { resolve: (v: unknown) => void; reject: (e: unknown) => void };
  let checks: Answer[];
  let download: Answer;

  beforeEach(async () => {
    fake.on("plugin:updater|check", () => offer());
    await checkForUpdate();
    checks = [];
    // Every further check waits until the test answers it.
    fake.on("plugin:updater|check", () => new Promise((resolve, reject) => checks.push({ resolve, reject })));
    fake.on("plugin:process|restart", () => null);
  });

  // Starts the download; it receives the events and then waits until the test ends it.
  function beginDownload(events: unknown[]) {
    fake.on("plugin:updater|download_and_install", (args) => {
      const channel = (args.onEvent as { id: number }).id;
      for (const e of events) fake.deliver(channel, e);
      return new Promise((resolve, reject) => (download = { resolve, reject }));
    });
    return startDownloadAndInstall();
  }

  const halfway = [
    { event: "Started", data: { contentLength: 2_000_000 } },
    { event: "Progress", data: { chunkLength: 1_000_000 } },
  ];
  const lateAnswers: [string, (a: Answer) => void][] = [
    ["a newer offer", (a) => a.resolve(offer("1.16.0"))],
    ["no update", (a) => a.resolve(null)],
    ["a failure", (a) => a.reject("Failed to fetch the update manifest: timeout")],
  ];
  const phases: [string, unknown[], string][] = [
    ["downloading", halfway, "downloading"],
    ["installing", [...halfway, { event: "Finished" }], "installing"],
  ];

  describe.each(phases)("while %s", (_phase, events, status) => {
    it.each(lateAnswers)("%s changes nothing", async (_name, answer) => {
      const settingsCheck = checkForUpdate(true);
      await vi.waitFor(() => expect(checks).toHaveLength(1));
      const downloading = beginDownload(events);
      await vi.waitFor(() => expect(state().progress.percent).toBe(50));
      const before = { ...state() };

      answer(checks[0]);
      await expect(settingsCheck).resolves.toEqual({ status: "busy" });
      expect(state()).toMatchObject({
        status,
        showUpdateModal: true,
        progress: { downloaded: 1_000_000, total: 2_000_000, percent: 50 },
        updateInfo: { version: "1.15.0" },
        updateHandle: before.updateHandle,
      });
      closeModal();
      expect(state()).toMatchObject({ status, showUpdateModal: true });

      download.resolve(null);
      await downloading;
      expect(fake.argsOf("plugin:process|restart")).toHaveLength(1);
    });
  });

  it("a check begun during the download asks the updater nothing", async () => {
    const downloading = beginDownload(halfway);
    await vi.waitFor(() => expect(state().progress.percent).toBe(50));
    await expect(checkForUpdate(true)).resolves.toEqual({ status: "busy" });
    expect(checks).toHaveLength(0);
    expect(state().status).toBe("downloading");
    download.resolve(null);
    await downloading;
  });

  it("an answer after the download failed keeps the error view; retry checks afresh", async () => {
    const settingsCheck = checkForUpdate(true);
    await vi.waitFor(() => expect(checks).toHaveLength(1));
    const downloading = beginDownload(halfway);
    await vi.waitFor(() => expect(state().progress.percent).toBe(50));
    download.reject("Failed to verify the update's signature");
    await downloading;

    checks[0].resolve(null);
    await expect(settingsCheck).resolves.toEqual({ status: "busy" });
    expect(state()).toMatchObject({
      status: "error",
      errorMessage: "Failed to verify the update's signature",
    });

    const retrying = retry();
    await vi.waitFor(() => expect(checks).toHaveLength(2));
    checks[1].resolve(offer());
    await retrying;
    expect(state()).toMatchObject({ status: "available", errorMessage: null, showUpdateModal: true });
  });
});
