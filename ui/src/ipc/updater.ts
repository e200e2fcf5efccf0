// The shell's updater, process, app and OS plugins, as the update flow and the settings page use them.
import { createChannel, invoke, unregisterCallback } from "./shell";

// An update the manifest offers; `rid` names it in the updater for the download.
export interface UpdateOffer {
  rid: number;
  version: string;
  currentVersion: string;
  body: string | null;
  date: string | null;
  rawJson: unknown;
}

export type DownloadEvent =
  | { event: "Started"; data?: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

// Null when the running version is the newest.
export const checkForUpdates = () => invoke<UpdateOffer | null>("plugin:updater|check");

// Downloads, verifies and installs the offer; progress events arrive on the handler in order.
// The channel's callback (and the handler it holds) is dropped once the call has ended.
export async function downloadAndInstallUpdate(
  rid: number,
  onEvent: (e: DownloadEvent) => void,
): Promise<null> {
  const channel = createChannel(onEvent);
  try {
    return await invoke<null>("plugin:updater|download_and_install", { rid, onEvent: channel });
  } finally {
    unregisterCallback(channel.id);
  }
}

export const exitProcess = (code: number) => invoke<null>("plugin:process|exit", { code });
export const restartProcess = () => invoke<null>("plugin:process|restart");
export const getAppVersion = () => invoke<string>("plugin:app|version");
export const getOsType = () => invoke<string>("plugin:os|os_type");
