// Every enumeration the backend sends or takes: the list of its texts, in the order of its
// C++ declaration, and its type. Written by tools/ipc_surface.
// Do not edit: run scripts/generate_ipc_surface.sh.

export const ACTION_STATUSES = ["inbox", "ready", "doing", "blocked", "waiting", "done", "dropped"] as const;
export type ActionStatus = (typeof ACTION_STATUSES)[number];

export const BLOCKER_TYPES = ["action", "external", "time", "resource", "decision"] as const;
export type BlockerType = (typeof BLOCKER_TYPES)[number];

export const ENERGY_LEVELS = ["high", "medium", "low"] as const;
export type EnergyLevel = (typeof ENERGY_LEVELS)[number];

export const FOCUS_SLOTS = ["mit1", "mit2", "mit3"] as const;
export type FocusSlot = (typeof FOCUS_SLOTS)[number];

export const PROJECT_STATUSES = ["pending", "active", "on_hold", "completed", "archived"] as const;
export type ProjectStatus = (typeof PROJECT_STATUSES)[number];

export const PROJECT_TYPES = ["inbox", "active", "someday", "reference"] as const;
export type ProjectType = (typeof PROJECT_TYPES)[number];

export const REFERENCE_TYPES = ["file", "folder", "url"] as const;
export type ReferenceType = (typeof REFERENCE_TYPES)[number];
