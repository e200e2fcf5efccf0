// Keyboard shortcuts of the page. "mod" is the Meta key (⌘) or the Ctrl key, whichever is held;
// `shift` left undefined means the shortcut does not care about the Shift key. Keys compare with
// the event's key value exactly, so Ctrl+Shift+N (key "N") is not Ctrl+N.

export interface KeyLike {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey?: boolean;
  // Set when a handler nearer the focus (an open menu, a picker, an inline editor) took the key.
  defaultPrevented?: boolean;
}

export interface Shortcut {
  key: string;
  mod?: boolean;
  shift?: boolean;
}

export const SHORTCUTS = {
  // Opens the quick-capture dialog from anywhere, also from inside a text field.
  openQuickCapture: { key: "n", mod: true },
  close: { key: "Escape" },
  // Single capture mode: switch to the expanded form, carrying the typed text.
  expandCapture: { key: "e", mod: true },
  // Expanded capture form: create.
  submitForm: { key: "Enter", mod: true },
  // Dump mode: parse the text (without Shift) or save all rows (with Shift).
  parseDump: { key: "Enter", mod: true, shift: false },
  saveDump: { key: "Enter", mod: true, shift: true },
} as const satisfies Record<string, Shortcut>;

export function matchesShortcut(e: KeyLike, s: Shortcut): boolean {
  if (e.key !== s.key) return false;
  if (s.mod && !e.metaKey && !e.ctrlKey) return false;
  if (s.shift !== undefined && e.shiftKey !== s.shift) return false;
  return true;
}

// What the window-wide quick-capture listener does with a key: open the dialog, close it, or
// nothing (Escape with the dialog closed is left alone, and so is an Escape that an open menu,
// picker or inline editor inside the dialog has already taken).
export function quickCaptureKeyAction(e: KeyLike, dialogOpen: boolean): "open" | "close" | null {
  if (matchesShortcut(e, SHORTCUTS.openQuickCapture)) return "open";
  if (dialogOpen && !e.defaultPrevented && matchesShortcut(e, SHORTCUTS.close)) return "close";
  return null;
}
