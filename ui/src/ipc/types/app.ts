// Release notes, as read from the installed CHANGELOG.md (newest entry first).

export interface ChangelogSection {
  category: string;
  items: string[];
}

export interface ChangelogEntry {
  version: string;
  date: string;
  sections: ChangelogSection[];
}
