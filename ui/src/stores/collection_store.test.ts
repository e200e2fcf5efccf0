import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell } from "@/ipc/fake_shell";
import { resetCollectionStore, useCollectionStore } from "./collection_store";
import { collection } from "./fake_records";

let fake: FakeShell;
const collections = () => useCollectionStore.getState();

beforeEach(() => {
  fake = new FakeShell();
  fake.install();
  resetCollectionStore();
});
afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
  vi.restoreAllMocks();
});

describe("CollectionStore", () => {
  it("shares a load in flight, asks again once it has ended and keeps the list when nothing changed", async () => {
    let answer = [collection({ id: 1 })];
    fake.on("list_collections", () => answer);
    await Promise.all([collections().fetchCollections(), collections().fetchCollections()]);
    expect(fake.argsOf("list_collections")).toHaveLength(1);
    const held = collections().collections;
    await collections().fetchCollections();
    expect(fake.argsOf("list_collections")).toHaveLength(2);
    expect(collections().collections).toBe(held);
    answer = [collection({ id: 1, name: "改名" })];
    await collections().fetchCollections();
    expect(collections().collections.map((c) => c.name)).toEqual(["改名"]);
  });

  it("creates, updates and deletes collections by the returned records", async () => {
    fake
      .on("create_collection", () => collection({ id: 1, name: "工作" }))
      .on("update_collection", () => collection({ id: 1, name: "家庭" }))
      .on("delete_collection", () => null);
    await collections().createCollection({ name: "工作" });
    await collections().updateCollection(1, { name: "家庭" });
    expect(collections().collections.map((c) => c.name)).toEqual(["家庭"]);
    await collections().deleteCollection(1);
    expect(collections().collections).toEqual([]);
  });

  it("sorts by the new numbers after a drop and restores the list when the command fails", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const list = [
      collection({ id: 1, sort_order: 0 }),
      collection({ id: 2, sort_order: 1000 }),
      collection({ id: 3, sort_order: 2000 }),
    ];
    useCollectionStore.setState({ collections: list });
    fake.on("reorder_collections", () => null);
    await collections().reorderCollections(1, 2);
    expect(collections().collections.map((c) => [c.id, c.sort_order])).toEqual([
      [2, 1000],
      [1, 1500],
      [3, 2000],
    ]);

    fake.on("reorder_collections", () => {
      throw "x";
    });
    const before = collections().collections;
    await collections().reorderCollections(3, 2);
    expect(collections().collections).toBe(before);
    expect(collections().error).toBe("x");
  });
});
