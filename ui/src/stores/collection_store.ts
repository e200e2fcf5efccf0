// Project collections.
import { create } from "zustand";
import * as ipc from "@/ipc";
import type { Collection, CreateCollectionInput, UpdateCollectionInput } from "@/ipc";
import { computeReorder, sortBySortOrder } from "@/lib/sort_order";
import { errorText, keepIfSame, loadList, removeById, replaceById } from "./records";

export interface CollectionState {
  collections: Collection[];
  loading: boolean;
  error: string | null;
  fetchCollections(): Promise<void>;
  createCollection(input: CreateCollectionInput): Promise<Collection>;
  updateCollection(id: number, input: UpdateCollectionInput): Promise<Collection>;
  deleteCollection(id: number): Promise<void>;
  reorderCollections(activeId: number, overId: number): Promise<void>;
}

const initialState = { collections: [] as Collection[], loading: false, error: null as string | null };

// The load in flight: a page that asks again meanwhile (the layout at start, then Today as it
// mounts) shares its answer instead of queueing a second call; a later load with the same
// answer keeps the held list, so the pages that group by collection are not drawn again.
let inFlight: Promise<void> | null = null;

export const useCollectionStore = create<CollectionState>()((set, get) => ({
  ...initialState,

  fetchCollections() {
    inFlight ??= loadList(set, "collections", async () =>
      keepIfSame(get().collections, await ipc.listCollections()),
    ).then(() => {
      inFlight = null;
    });
    return inFlight;
  },

  async createCollection(input) {
    const collection = await ipc.createCollection(input);
    set((s) => ({ collections: [...s.collections, collection] }));
    return collection;
  },

  async updateCollection(id, input) {
    const collection = await ipc.updateCollection(id, input);
    set((s) => ({ collections: replaceById(s.collections, collection) }));
    return collection;
  },

  // The projects the collection held leave it too: follow.ts reads them again.
  async deleteCollection(id) {
    await ipc.deleteCollection(id);
    set((s) => ({ collections: removeById(s.collections, id) }));
  },

  async reorderCollections(activeId, overId) {
    const snapshot = get().collections;
    const move = computeReorder(snapshot, activeId, overId);
    if (!move) return;
    set({ collections: sortBySortOrder(move.list) });
    try {
      await ipc.reorderCollections(move.items);
    } catch (e) {
      set({ collections: snapshot, error: errorText(e) });
      console.error("Failed to reorder collections:", e);
    }
  },
}));

export function resetCollectionStore(): void {
  inFlight = null;
  useCollectionStore.setState({ ...initialState });
}
