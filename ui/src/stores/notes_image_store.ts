// The images of each action's notes, per action.
import { create } from "zustand";
import * as ipc from "@/ipc";
import type { ActionNotesImage, ImageData } from "@/ipc";
import { EMPTY_LIST, removeById, withEntry } from "./records";

export interface NotesImageState {
  notesImages: Record<number, ActionNotesImage[]>;
  fetchNotesImages(actionId: number): Promise<ActionNotesImage[]>;
  uploadNotesImage(
    actionId: number,
    imageData: ImageData,
    originalName: string | null,
  ): Promise<ActionNotesImage>;
  deleteNotesImage(actionId: number, imageId: number, fileName: string): Promise<void>;
}

const initialState = { notesImages: {} as Record<number, ActionNotesImage[]> };

export const useNotesImageStore = create<NotesImageState>()((set) => ({
  ...initialState,

  async fetchNotesImages(actionId) {
    const images = await ipc.getActionNotesImages(actionId);
    set((s) => ({ notesImages: withEntry(s.notesImages, actionId, images) }));
    return images;
  },

  async uploadNotesImage(actionId, imageData, originalName) {
    const image = await ipc.uploadActionNotesImage(actionId, imageData, originalName);
    set((s) => ({
      notesImages: withEntry(s.notesImages, actionId, [...(s.notesImages[actionId] ?? []), image]),
    }));
    return image;
  },

  async deleteNotesImage(actionId, imageId, fileName) {
    await ipc.deleteActionNotesImage(imageId, fileName);
    set((s) => ({
      notesImages: withEntry(s.notesImages, actionId, removeById(s.notesImages[actionId] ?? [], imageId)),
    }));
  },
}));

export const selectNotesImagesOf =
  (actionId: number) =>
  (s: Pick<NotesImageState, "notesImages">): readonly ActionNotesImage[] =>
    s.notesImages[actionId] ?? EMPTY_LIST;

export function resetNotesImageStore(): void {
  useNotesImageStore.setState({ ...initialState });
}
