// References (files, folders, addresses) per action.
import { create } from "zustand";
import * as ipc from "@/ipc";
import type { ActionReference, CreateReferenceInput, UpdateReferenceInput } from "@/ipc";
import { EMPTY_LIST, loadPerAction, removeById, replaceById, withEntry } from "./records";

export interface ReferenceState {
  references: Record<number, ActionReference[]>;
  loading: Record<number, boolean>;
  fetchReferences(actionId: number): Promise<ActionReference[]>;
  createReference(actionId: number, input: CreateReferenceInput): Promise<ActionReference>;
  updateReference(id: number, input: UpdateReferenceInput): Promise<ActionReference>;
  deleteReference(actionId: number, id: number): Promise<void>;
  openReference(reference: ActionReference): Promise<void>;
}

const initialState = {
  references: {} as Record<number, ActionReference[]>,
  loading: {} as Record<number, boolean>,
};

export const useReferenceStore = create<ReferenceState>()((set) => ({
  ...initialState,

  fetchReferences: (actionId) =>
    loadPerAction(set, "references", actionId, () => ipc.listReferences(actionId)),

  async createReference(actionId, input) {
    const reference = await ipc.createReference(actionId, input);
    set((s) => ({
      references: withEntry(s.references, actionId, [...(s.references[actionId] ?? []), reference]),
    }));
    return reference;
  },

  async updateReference(id, input) {
    const reference = await ipc.updateReference(id, input);
    set((s) => {
      const list = s.references[reference.action_id];
      return list
        ? { references: withEntry(s.references, reference.action_id, replaceById(list, reference)) }
        : {};
    });
    return reference;
  },

  async deleteReference(actionId, id) {
    await ipc.deleteReference(id);
    set((s) => ({
      references: withEntry(s.references, actionId, removeById(s.references[actionId] ?? [], id)),
    }));
  },

  async openReference(reference) {
    await ipc.openReference(reference);
  },
}));

export function resetReferenceStore(): void {
  useReferenceStore.setState({ ...initialState });
}

export const selectReferencesOf =
  (actionId: number) =>
  (s: Pick<ReferenceState, "references">): readonly ActionReference[] =>
    s.references[actionId] ?? EMPTY_LIST;
export const selectReferencesLoadingOf = (actionId: number) => (s: Pick<ReferenceState, "loading">) =>
  s.loading[actionId] ?? false;
