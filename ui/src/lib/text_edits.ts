// What an edit in place sends: the rules of a name and of a note, shared by the panel's title and
// the projects' and collections' texts.

// A name or title: a changed text that is not blank, trimmed; null when nothing is to be sent.
export function nameToSave(working: string, stored: string): string | null {
  const trimmed = working.trim();
  if (!trimmed || working === stored) return null;
  return trimmed;
}

// A description or goal: any trimmed text that differs; the empty text removes it.
export const noteToSave = (working: string, stored: string): string | null =>
  working.trim() !== stored ? working.trim() : null;
