// Release notes, as read from the installed CHANGELOG.md (newest entry first).
export type { ChangelogEntry, ChangelogSection } from "../command_results";
