// Whole records for the stores' tests, with only what a case cares about given.
import type { Action, ActionProgress, Collection, Project, ReminderLog } from "@/ipc";

export function action(fields: Partial<Action> & { id: number }): Action {
  return {
    title: `action ${fields.id}`,
    notes: null,
    project_id: null,
    parent_id: null,
    status: "inbox",
    energy_level: null,
    time_estimate: null,
    due_date: null,
    scheduled_date: null,
    completed_at: null,
    waiting_for_person_id: null,
    waiting_since: null,
    focus_slot: null,
    focus_date: null,
    sort_order: 0,
    created_at: "2025-01-01 08:00:00",
    updated_at: "2025-01-01 08:00:00",
    ...fields,
  };
}

export function project(fields: Partial<Project> & { id: number }): Project {
  return {
    name: `project ${fields.id}`,
    project_type: "active",
    status: "active",
    color: null,
    icon: null,
    sort_order: 0,
    is_archived: false,
    description: null,
    goal: null,
    deadline: null,
    collection_id: null,
    created_at: "2025-01-01 08:00:00",
    updated_at: "2025-01-01 08:00:00",
    ...fields,
  };
}

export function collection(fields: Partial<Collection> & { id: number }): Collection {
  return {
    name: `collection ${fields.id}`,
    color: null,
    description: null,
    sort_order: 0,
    created_at: "2025-01-01 08:00:00",
    updated_at: "2025-01-01 08:00:00",
    ...fields,
  };
}

export function progress(
  fields: Partial<ActionProgress> & { id: number; action_id: number },
): ActionProgress {
  return {
    content: `entry ${fields.id}`,
    images: [],
    occurred_at: "2025-01-01",
    created_at: "2025-01-01 08:00:00",
    ...fields,
  };
}

export function reminderLog(id: number, actionId = 1): ReminderLog {
  return {
    id,
    reminder_id: 1,
    action_id: actionId,
    action_title: `action ${actionId}`,
    custom_title: null,
    project_id: null,
    triggered_at: `2025-01-01 08:${String(id % 60).padStart(2, "0")}:00`,
  };
}
