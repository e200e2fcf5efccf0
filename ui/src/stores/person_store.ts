// The persons one waits for: the usual list (without the archived ones) and, for the People page,
// the list with the archived ones too. Each screen asks for its list again when it opens.
import { create } from "zustand";
import * as ipc from "@/ipc";
import type { CreatePersonInput, Person } from "@/ipc";

export interface PersonState {
  persons: Person[];
  personsWithArchived: Person[];
  fetchPersons(includeArchived?: boolean): Promise<void>;
  createPerson(input: CreatePersonInput): Promise<Person>;
}

const initialState = { persons: [] as Person[], personsWithArchived: [] as Person[] };

// Bumped by every load of a list, so that an older answer never replaces a newer one.
const generation = { persons: 0, personsWithArchived: 0 };

export const usePersonStore = create<PersonState>()((set) => ({
  ...initialState,

  async fetchPersons(includeArchived = false) {
    const key = includeArchived ? "personsWithArchived" : "persons";
    const mine = ++generation[key];
    try {
      const list = await ipc.listPersons(includeArchived);
      if (mine === generation[key]) set({ [key]: list });
    } catch (e) {
      console.error("Failed to load persons:", e);
    }
  },

  async createPerson(input) {
    const person = await ipc.createPerson(input);
    set((s) => ({
      persons: [...s.persons, person],
      personsWithArchived: [...s.personsWithArchived, person],
    }));
    return person;
  },
}));

export function resetPersonStore(): void {
  usePersonStore.setState({ ...initialState });
}
