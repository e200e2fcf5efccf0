// Settings and release notes.
import { invoke } from "../shell";
import type { ChangelogEntry } from "../types";

export const getSetting = (key: string): Promise<string | null> => invoke("get_setting", { key });
export const setSetting = (key: string, value: string): Promise<null> =>
  invoke("set_setting", { key, value });
export const getChangelog = (): Promise<ChangelogEntry[]> => invoke("get_changelog");
