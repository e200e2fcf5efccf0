import { describe, expect, test } from "vitest";
import {
  type KeyLike,
  SHORTCUTS,
  isMacPlatform,
  keyHint,
  matchesShortcut,
  quickCaptureKeyAction,
} from "./shortcuts";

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

describe("the platform's modifier", () => {
  test.each([
    ["linux", false],
    ["windows", false],
    ["macos", true],
    ["darwin", true],
    ["MacIntel", true],
    ["", false],
  ])("%s is macOS: %s", (platform, mac) => expect(isMacPlatform(platform)).toBe(mac));

  // The notes editor saves with the platform's modifier; on macOS Ctrl+Enter does not save.
  test.each([
    ["Linux, Ctrl+Enter", false, key("Enter", { ctrlKey: true }), true],
    ["Linux, Meta+Enter", false, key("Enter", { metaKey: true }), true],
    ["Linux, a plain Enter", false, key("Enter"), false],
    ["macOS, Cmd+Enter", true, key("Enter", { metaKey: true }), true],
    ["macOS, Ctrl+Enter", true, key("Enter", { ctrlKey: true }), false],
  ] as const)("saving notes: %s", (_name, mac, e, want) => {
    expect(matchesShortcut(e, SHORTCUTS.saveNotes, mac)).toBe(want);
  });

  test.each([
    ["Ctrl+N", key("n", { ctrlKey: true })],
    ["Cmd+N", key("n", { metaKey: true })],
  ])("on macOS %s opens the capture too", (_name, e) => {
    expect(quickCaptureKeyAction(e, false, true)).toBe("open");
  });

  test("the hints name Ctrl on Linux and keep the macOS texts there", () => {
    const names = [
      "openQuickCapture",
      "expandCapture",
      "expandButton",
      "submitForm",
      "parseDump",
      "saveDump",
      "saveNotes",
    ] as const;
    expect(names.map((n) => keyHint(n, false))).toEqual([
      "Ctrl+N",
      "Ctrl+E",
      "Ctrl+E",
      "Ctrl+Enter",
      "Ctrl+Enter",
      "Ctrl+Shift+Enter",
      "Ctrl+Enter",
    ]);
    expect(names.map((n) => keyHint(n, true))).toEqual([
      "Cmd+N",
      "⌘E",
      "Cmd+E",
      "Cmd+Enter",
      "⌘↵",
      "⌘⇧↵",
      "⌘+Enter",
    ]);
  });
});
