import { describe, expect, test } from "vitest";
import { type KeyLike, SHORTCUTS, matchesShortcut, quickCaptureKeyAction } from "./shortcuts";

function key(k: string, mods: Partial<Omit<KeyLike, "key">> = {}): KeyLike {
  return { key: k, metaKey: false, ctrlKey: false, shiftKey: false, altKey: false, ...mods };
}

describe("the quick-capture listener", () => {
  test.each([
    ["Ctrl+N", key("n", { ctrlKey: true }), false, "open"],
    ["Cmd+N", key("n", { metaKey: true }), false, "open"],
    ["Ctrl+N while open", key("n", { ctrlKey: true }), true, "open"],
    ["Ctrl+Shift+N gives the key N", key("N", { ctrlKey: true, shiftKey: true }), false, null],
    ["a plain n (typing)", key("n"), false, null],
    ["Alt+N", key("n", { altKey: true }), false, null],
    ["Escape while open", key("Escape"), true, "close"],
    ["Escape while closed", key("Escape"), false, null],
    ["Escape taken by a menu or editor in the dialog", key("Escape", { defaultPrevented: true }), true, null],
    ["Ctrl+M", key("m", { ctrlKey: true }), false, null],
  ] as const)("%s", (_name, e, open, want) => {
    expect(quickCaptureKeyAction(e, open)).toBe(want);
  });
});

describe("the capture shortcuts", () => {
  test.each([
    ["Cmd+Enter parses", SHORTCUTS.parseDump, key("Enter", { metaKey: true }), true],
    ["Ctrl+Enter parses", SHORTCUTS.parseDump, key("Enter", { ctrlKey: true }), true],
    [
      "Cmd+Shift+Enter does not parse",
      SHORTCUTS.parseDump,
      key("Enter", { metaKey: true, shiftKey: true }),
      false,
    ],
    ["a plain Enter does not parse", SHORTCUTS.parseDump, key("Enter"), false],
    ["Cmd+Shift+Enter saves", SHORTCUTS.saveDump, key("Enter", { metaKey: true, shiftKey: true }), true],
    ["Ctrl+Shift+Enter saves", SHORTCUTS.saveDump, key("Enter", { ctrlKey: true, shiftKey: true }), true],
    ["Cmd+Enter does not save", SHORTCUTS.saveDump, key("Enter", { metaKey: true }), false],
    ["Shift+Enter alone does not save", SHORTCUTS.saveDump, key("Enter", { shiftKey: true }), false],
    ["Cmd+Enter submits the form", SHORTCUTS.submitForm, key("Enter", { metaKey: true }), true],
    [
      "Ctrl+Shift+Enter submits the form too",
      SHORTCUTS.submitForm,
      key("Enter", { ctrlKey: true, shiftKey: true }),
      true,
    ],
    ["Ctrl+E expands", SHORTCUTS.expandCapture, key("e", { ctrlKey: true }), true],
    ["Cmd+E expands", SHORTCUTS.expandCapture, key("e", { metaKey: true }), true],
    ["a plain e does not expand", SHORTCUTS.expandCapture, key("e"), false],
  ] as const)("%s", (_name, shortcut, e, want) => {
    expect(matchesShortcut(e, shortcut)).toBe(want);
  });
});
