import { expect, test } from "vitest";
import { nameToSave, noteToSave } from "./text_edits";

test.each([
  ["a changed title, trimmed", " New title ", "Old", "New title"],
  ["spaces only send nothing", "   ", "Old", null],
  ["unchanged sends nothing", "Old", "Old", null],
  ["empty sends nothing", "", "Old", null],
])("name: %s", (_n, working, stored, want) => {
  expect(nameToSave(working, stored)).toBe(want);
});

test.each([
  ["a changed text, trimmed", " 新目标 ", "旧目标", "新目标"],
  ["emptied removes it", "  ", "旧目标", ""],
  ["the same once trimmed sends nothing", "旧目标 ", "旧目标", null],
])("note: %s", (_n, working, stored, want) => {
  expect(noteToSave(working, stored)).toBe(want);
});
