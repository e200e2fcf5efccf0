import { afterEach, beforeEach, expect, it } from "vitest";
import { FakeShell } from "@/ipc/fake_shell";
import { resetNotesImageStore, useNotesImageStore } from "./notes_image_store";

let fake: FakeShell;
const store = () => useNotesImageStore.getState();

beforeEach(() => {
  fake = new FakeShell();
  fake.install();
  resetNotesImageStore();
});
afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

it("uploads, lists and deletes notes images of one action", async () => {
  const image = { id: 7, action_id: 3, file_name: "a.png", original_name: "shot.png", created_at: "" };
  fake.on("upload_action_notes_image", () => image).on("delete_action_notes_image", () => null);
  await store().uploadNotesImage(3, new Uint8Array([137, 80]), "shot.png");
  expect(fake.argsOf("upload_action_notes_image")).toEqual([
    { actionId: 3, imageData: new Uint8Array([137, 80]), originalName: "shot.png" },
  ]);
  expect(store().notesImages[3]).toEqual([image]);
  await store().deleteNotesImage(3, 7, "a.png");
  expect(fake.argsOf("delete_action_notes_image")).toEqual([{ id: 7, fileName: "a.png" }]);
  expect(store().notesImages[3]).toEqual([]);
});
