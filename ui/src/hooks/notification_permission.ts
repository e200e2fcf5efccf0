// Whether the page may show desktop notifications, and asking the user for it.
import { isNotificationPermissionGranted } from "@/ipc";

// The web view's own answer when the user has decided, else the notification plugin's.
export async function notificationPermissionGranted(): Promise<boolean> {
  const decided = typeof Notification === "undefined" ? "default" : Notification.permission;
  if (decided === "granted") return true;
  if (decided === "denied") return false;
  return isNotificationPermissionGranted();
}

// Resolves whether permission is granted (asking only when it is not yet); never rejects.
export async function requestNotificationPermission(): Promise<boolean> {
  try {
    if (await notificationPermissionGranted()) return true;
    return (await Notification.requestPermission()) === "granted";
  } catch (e) {
    console.error("Failed to request notification permission:", e);
    return false;
  }
}
