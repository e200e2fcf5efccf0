// The rows of the quick-capture dump: task items parsed by the AI from free text, edited by the
// user and saved together. Pure functions; the dialog does the calls.

export type DumpStatus = "inbox" | "ready" | "waiting";
export type DumpEnergy = "high" | "medium" | "low";

// One parsed task item as the AI stream delivers it.
export interface ParsedItem {
  title: string;
  projectId?: number | null;
  status?: string | null;
  energy?: string | null;
  dueDate?: string | null;
  plannedDate?: string | null;
  waitingForPersonId?: number | null;
  notes?: string | null;
}

// A row of the list: the item plus a key of its own, so that progress of a save can be kept per
// row even when rows are edited or removed in between.
export interface DumpRow extends ParsedItem {
  key: number;
}

export interface DumpCreateInput {
  title: string;
  notes?: string;
  project_id?: number;
  status?: string;
  energy_level?: string;
  due_date?: string;
  scheduled_date?: string;
}

export const DUMP_STATUS_OPTIONS: { value: DumpStatus; label: string }[] = [
  { value: "inbox", label: "收件箱" },
  { value: "ready", label: "就绪" },
  { value: "waiting", label: "等待中" },
];

export const DUMP_ENERGY_OPTIONS: { value: "" | DumpEnergy; label: string }[] = [
  { value: "", label: "精力" },
  { value: "high", label: "高" },
  { value: "medium", label: "中" },
  { value: "low", label: "低" },
];

// An absent status counts as "inbox".
export function rowStatus(row: ParsedItem): string {
  return row.status ?? "inbox";
}

export function appendRow(rows: DumpRow[], item: ParsedItem, key: number): DumpRow[] {
  return [...rows, { ...item, key }];
}

export function replaceRow(rows: DumpRow[], index: number, row: DumpRow): DumpRow[] {
  if (index < 0 || index >= rows.length) return rows;
  const next = rows.slice();
  next[index] = row;
  return next;
}

export function removeRow(rows: DumpRow[], index: number): DumpRow[] {
  if (index < 0 || index >= rows.length) return rows;
  return rows.filter((_, i) => i !== index);
}

// Edits of one field; the empty choice of a select stores null.
export function withEnergy(row: DumpRow, value: string): DumpRow {
  return { ...row, energy: value === "" ? null : value };
}

export function withPerson(row: DumpRow, value: string): DumpRow {
  if (value === "") return { ...row, waitingForPersonId: null };
  const id = Number(value);
  return { ...row, waitingForPersonId: Number.isInteger(id) ? id : null };
}

export function withDueDate(row: DumpRow, date: string | null): DumpRow {
  return { ...row, dueDate: date ? date : null };
}

// The create input of a row; null and absent values are left out, the title goes unchanged.
export function toCreateInput(row: ParsedItem): DumpCreateInput {
  const input: DumpCreateInput = { title: row.title };
  if (row.notes != null) input.notes = row.notes;
  if (row.projectId != null) input.project_id = row.projectId;
  if (row.status != null) input.status = row.status;
  if (row.energy != null) input.energy_level = row.energy;
  if (row.dueDate != null) input.due_date = row.dueDate;
  if (row.plannedDate != null) input.scheduled_date = row.plannedDate;
  return input;
}

// What one save has done so far: the created action of each row (by row key) and the rows whose
// waiting status is set. A second save after a failure starts from here, so nothing is created
// twice and only what failed is retried.
export interface SaveProgress {
  created: Map<number, number>;
  waitingSet: Set<number>;
}

export function newSaveProgress(): SaveProgress {
  return { created: new Map(), waitingSet: new Set() };
}

// A row without a title (as the service sent it, or cleared by the user) is never saved.
export function isUntitled(row: ParsedItem): boolean {
  return !row.title?.trim();
}

// The rows a save stores: every titled row.
export function savableRows(rows: DumpRow[]): DumpRow[] {
  return rows.filter((r) => !isUntitled(r));
}

export function rowsToCreate(rows: DumpRow[], progress: SaveProgress): DumpRow[] {
  return savableRows(rows).filter((r) => !progress.created.has(r.key));
}

// Records the batch answer: the created actions come back in input order.
export function recordCreated(progress: SaveProgress, batch: DumpRow[], actionIds: number[]): void {
  batch.forEach((row, i) => {
    const id = actionIds[i];
    if (id !== undefined) progress.created.set(row.key, id);
  });
}

export interface WaitingStep {
  key: number;
  actionId: number;
  personId: number;
}

// The rows, in order, that wait for a person and still need that status set on their action.
export function waitingStepsLeft(rows: DumpRow[], progress: SaveProgress): WaitingStep[] {
  const steps: WaitingStep[] = [];
  for (const row of rows) {
    if (rowStatus(row) !== "waiting" || row.waitingForPersonId == null) continue;
    if (progress.waitingSet.has(row.key)) continue;
    const actionId = progress.created.get(row.key);
    if (actionId === undefined) continue;
    steps.push({ key: row.key, actionId, personId: row.waitingForPersonId });
  }
  return steps;
}
