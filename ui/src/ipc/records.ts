// What the page adds to the records the backend declares (command_records.ts and
// command_results.ts, generated).

// The seeded Inbox project, never listed by the page: no dropdown offers it, and an action that
// has it reads as having no project.
export const INBOX_PROJECT_ID = 1;

export const isListedProject = (p: { id: number }) => p.id !== INBOX_PROJECT_ID;

// File bytes for the upload commands, which take one number 0..255 per byte: the transport writes
// that list straight from the bytes.
export type ImageData = Uint8Array;
