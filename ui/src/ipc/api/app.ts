// Settings and release notes.
import { invoke } from "../shell";
import type { ChangelogEntry } from "../types";

export const getSetting = (key: string) => invoke<string | null>("get_setting", { key });
export const setSetting = (key: string, value: string) => invoke<null>("set_setting", { key, value });
export const getChangelog = () => invoke<ChangelogEntry[]>("get_changelog");
