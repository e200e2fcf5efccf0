import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ActionReference } from "@/ipc";
import { FakeShell } from "@/ipc/fake_shell";
import { resetReferenceStore, selectReferencesOf, useReferenceStore } from "./reference_store";

let fake: FakeShell;

beforeEach(() => {
  fake = new FakeShell();
  fake.install();
  resetReferenceStore();
});
afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
  vi.restoreAllMocks();
});

describe("ReferenceStore", () => {
  const ref = (id: number, title: string | null = null): ActionReference => ({
    id,
    action_id: 1,
    ref_type: "url",
    path: "https://example.org",
    title,
    created_at: "",
  });

  it("updates a reference in the list of the returned record's action", async () => {
    useReferenceStore.setState({ references: { 1: [ref(1), ref(2)] } });
    fake.on("update_reference", () => ref(2, "示例"));
    await useReferenceStore.getState().updateReference(2, { title: "示例" });
    expect(selectReferencesOf(1)(useReferenceStore.getState()).map((r) => r.title)).toEqual([null, "示例"]);
  });

  it("opens a reference by handing the whole record to the backend", async () => {
    fake.on("open_reference", () => null);
    await useReferenceStore.getState().openReference(ref(1));
    expect(fake.argsOf("open_reference")).toEqual([{ reference: ref(1) }]);
  });
});
