// The shell's desktop plugins the page calls itself: desktop notifications, its own window and
// the file dialog.
import { createChannel, invoke, unregisterCallback } from "./shell";

export interface NotificationOptions {
  title: string;
  body?: string;
}

export const sendNotification = (options: NotificationOptions) =>
  invoke<null>("plugin:notification|notify", { options });

export const isNotificationPermissionGranted = () =>
  invoke<boolean>("plugin:notification|is_permission_granted");

// Calls `handler` when the user acts on one of the program's notifications (where the desktop
// reports it). Resolves to the function that ends the listening.
export async function onNotificationAction(handler: (payload: unknown) => void): Promise<() => void> {
  const channel = createChannel<unknown>(handler);
  try {
    await invoke("plugin:notification|register_listener", { event: "actionPerformed", handler: channel });
  } catch (e) {
    unregisterCallback(channel.id);
    throw e;
  }
  return () => unregisterCallback(channel.id);
}

export const showWindow = () => invoke<null>("plugin:window|show");
export const focusWindow = () => invoke<null>("plugin:window|set_focus");

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  multiple?: boolean;
  directory?: boolean;
  defaultPath?: string;
  filters?: FileFilter[];
}

// The native file-open dialog: null when cancelled, a path, or a list of paths for `multiple`.
export const openFileDialog = (options: OpenDialogOptions) =>
  invoke<string | string[] | null>("plugin:dialog|open", { options });

export const writeClipboardText = (text: string) => navigator.clipboard.writeText(text);
