// The settings the backend keeps in its settings table, each by its key with how its stored text
// reads and is written: every read and write of the table goes through here, as the page's own
// settings go through lib/local_settings.ts.
import { getSetting, setSetting } from "./client";

interface StoredSetting<T> {
  key: string;
  // The value of the stored text, null when the key was never written.
  read(stored: string | null): T;
  write(value: T): string;
}

export const STORED_SETTINGS = {
  // Follow-up notifications: on unless the stored text is exactly "false".
  notificationsEnabled: {
    key: "notification_enabled",
    read: (stored) => stored !== "false",
    write: (on) => (on ? "true" : "false"),
  } satisfies StoredSetting<boolean>,
} as const;

type Settings = typeof STORED_SETTINGS;
export type StoredSettingName = keyof Settings;
type ValueOf<N extends StoredSettingName> = ReturnType<Settings[N]["read"]>;

export async function readStoredSetting<N extends StoredSettingName>(name: N): Promise<ValueOf<N>> {
  const setting = STORED_SETTINGS[name];
  return setting.read(await getSetting(setting.key)) as ValueOf<N>;
}

export async function writeStoredSetting<N extends StoredSettingName>(
  name: N,
  value: ValueOf<N>,
): Promise<void> {
  const setting = STORED_SETTINGS[name];
  await setSetting(setting.key, setting.write(value));
}
