// Keyboard shortcuts of the page and the hints that name them. "mod" is the platform's modifier:
// Cmd (the Meta key) on macOS, Ctrl elsewhere; the other of the two is taken as well unless the
// shortcut is `macCmdOnly` and the page runs on macOS. `shift` left undefined means the shortcut
// does not care about the Shift key. Keys compare with the event's key value exactly, so
// Ctrl+Shift+N (key "N") is not Ctrl+N.
import { shellPlatform } from "./shell_platform";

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
  // On macOS only Cmd counts, Ctrl does not (elsewhere Ctrl and Meta both do).
  macCmdOnly?: boolean;
}

export function isMacPlatform(platform: string = shellPlatform()): boolean {
  return /^(mac|darwin)/i.test(platform);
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
  // The notes editor's text area: save.
  saveNotes: { key: "Enter", mod: true, macCmdOnly: true },
} as const satisfies Record<string, Shortcut>;

export function matchesShortcut(e: KeyLike, s: Shortcut, mac: boolean = isMacPlatform()): boolean {
  if (e.key !== s.key) return false;
  if (s.mod) {
    const primary = mac ? e.metaKey : e.ctrlKey;
    const other = mac ? e.ctrlKey : e.metaKey;
    if (!primary && (!other || (mac && s.macCmdOnly))) return false;
  }
  if (s.shift !== undefined && e.shiftKey !== s.shift) return false;
  return true;
}

// How the hints name the shortcuts: macOS's symbols there, "Ctrl+…" elsewhere.
const KEY_HINTS = {
  openQuickCapture: ["Cmd+N", "Ctrl+N"],
  expandCapture: ["⌘E", "Ctrl+E"],
  expandButton: ["Cmd+E", "Ctrl+E"],
  submitForm: ["Cmd+Enter", "Ctrl+Enter"],
  parseDump: ["⌘↵", "Ctrl+Enter"],
  saveDump: ["⌘⇧↵", "Ctrl+Shift+Enter"],
  saveNotes: ["⌘+Enter", "Ctrl+Enter"],
} as const satisfies Record<string, readonly [string, string]>;

export function keyHint(name: keyof typeof KEY_HINTS, mac: boolean = isMacPlatform()): string {
  return KEY_HINTS[name][mac ? 0 : 1];
}

// What the window-wide quick-capture listener does with a key: open the dialog, close it, or
// nothing (Escape with the dialog closed is left alone, and so is an Escape that an open menu,
// picker or inline editor inside the dialog has already taken).
export function quickCaptureKeyAction(
  e: KeyLike,
  dialogOpen: boolean,
  mac: boolean = isMacPlatform(),
): "open" | "close" | null {
  if (matchesShortcut(e, SHORTCUTS.openQuickCapture, mac)) return "open";
  if (dialogOpen && !e.defaultPrevented && matchesShortcut(e, SHORTCUTS.close, mac)) return "close";
  return null;
}
