// The update flow's operations over the update store: the check, the download and installation,
// and the dialog's choices. Plain functions, so that the store's transitions can be tested alone.
import { checkForUpdates, downloadAndInstallUpdate, exitProcess, getOsType, restartProcess } from "@/ipc";
import { errorMessage } from "@/lib/error_text";
import { LOCAL_SETTING_KEYS, readLocalSetting, writeLocalSetting } from "@/lib/local_settings";
import { NO_PROGRESS, useUpdateStore } from "@/stores/update_store";

export const SKIPPED_VERSION_KEY = LOCAL_SETTING_KEYS.skippedVersion;

export type CheckResult =
  | { status: "skipped" }
  | { status: "available"; version: string }
  | { status: "latest" }
  | { status: "error"; message: string }
  // A download or installation is under way, or began while the check ran: the check changed nothing.
  | { status: "busy" };

// Counts the downloads begun, so that a check can tell whether one began while it was waiting.
let downloadsBegun = 0;

function downloadUnderWay(): boolean {
  const { status } = useUpdateStore.getState();
  return status === "downloading" || status === "installing";
}

// Unreadable storage: nothing counts as skipped.
const skippedVersion = (): string | null => readLocalSetting(SKIPPED_VERSION_KEY);

export async function isWindows(): Promise<boolean> {
  return (await getOsType()) === "windows";
}

export async function checkForUpdate(force = false): Promise<CheckResult> {
  if (downloadUnderWay()) return { status: "busy" };
  const store = useUpdateStore.getState();
  const begunBefore = downloadsBegun;
  // An answer that arrives after "立即更新" must not take the dialog away from the download.
  const superseded = () => downloadsBegun !== begunBefore || downloadUnderWay();
  store.setStatus("checking");
  let offer: Awaited<ReturnType<typeof checkForUpdates>>;
  try {
    offer = await checkForUpdates();
  } catch (e) {
    console.error("[VersionCheck] 检查更新失败:", e);
    if (superseded()) return { status: "busy" };
    store.setStatus("idle");
    return { status: "error", message: errorMessage(e) };
  }
  if (superseded()) return { status: "busy" };
  if (!offer) {
    store.setStatus("idle");
    return { status: "latest" };
  }
  if (!force && skippedVersion() === offer.version) {
    store.setStatus("idle");
    return { status: "skipped" };
  }
  store.setUpdateHandle(offer);
  store.setUpdateInfo({
    version: offer.version,
    notes: offer.body || "暂无更新说明",
    currentVersion: offer.currentVersion,
  });
  store.setStatus("available");
  store.setShowUpdateModal(true);
  return { status: "available", version: offer.version };
}

export async function startDownloadAndInstall(): Promise<void> {
  const store = useUpdateStore.getState();
  const handle = store.updateHandle;
  if (!handle) return;
  downloadsBegun += 1;
  store.setStatus("downloading");
  store.setProgress(NO_PROGRESS);
  let downloaded = 0;
  let total: number | null = null;
  try {
    await downloadAndInstallUpdate(handle.rid, (e) => {
      if (e.event === "Started") {
        total = e.data?.contentLength ?? null;
      } else if (e.event === "Progress") {
        downloaded += e.data.chunkLength;
        const percent = total ? Math.round((downloaded / total) * 100) : 0;
        store.setProgress({ downloaded, total, percent });
      } else if (e.event === "Finished") {
        store.setStatus("installing");
      }
    });
    if (await isWindows()) await exitProcess(0);
    else await restartProcess();
  } catch (e) {
    console.error("[VersionCheck] 下载安装失败:", e);
    store.setStatus("error");
    store.setErrorMessage(errorMessage(e));
  }
}

function closeToIdle() {
  const store = useUpdateStore.getState();
  store.setShowUpdateModal(false);
  store.setStatus("idle");
}

export function skipVersion(): void {
  const info = useUpdateStore.getState().updateInfo;
  if (info) {
    if (!writeLocalSetting(SKIPPED_VERSION_KEY, info.version))
      console.error("Failed to remember the skipped version");
  }
  closeToIdle();
}

// Nothing is stored: the same version is offered at the next check.
export function remindLater(): void {
  closeToIdle();
}

export function closeModal(): void {
  const { status } = useUpdateStore.getState();
  if (status === "downloading" || status === "installing") return;
  closeToIdle();
}

export async function retry(): Promise<void> {
  const store = useUpdateStore.getState();
  store.setErrorMessage(null);
  store.setStatus("idle");
  await checkForUpdate(true);
}
