import { afterEach, beforeEach, describe, expect, it } from "vitest";
import * as api from "./api";
import { COMMAND_KEYS } from "./commands";
import { FakeShell } from "./fake_shell";
import type { ActionReference, AiConfig, BackupConfig } from "./types";

// Every wrapper, called with each argument it takes, sends the keys its command decodes.
const reference: ActionReference = {
  id: 1,
  action_id: 2,
  ref_type: "file",
  path: "/tmp/a",
  title: null,
  created_at: "",
};
const aiConfig: AiConfig = { apiUrl: "u", apiKey: "k", modelName: "m" };
const backupConfig: BackupConfig = {
  enabled: true,
  backupDir: null,
  intervalHours: 24,
  maxBackups: 7,
  lastBackupAt: null,
};
const calls: [string, () => Promise<unknown>][] = [
  ["get_setting", () => api.getSetting("k")],
  ["set_setting", () => api.setSetting("k", "v")],
  ["get_changelog", () => api.getChangelog()],
  ["list_actions", () => api.listActions({ status: "inbox" })],
  ["get_action", () => api.getAction(1)],
  ["create_action", () => api.createAction({ title: "t" })],
  ["batch_create_actions", () => api.batchCreateActions([{ title: "t" }])],
  ["update_action", () => api.updateAction(1, { title: "t" })],
  ["change_action_status", () => api.changeActionStatus(1, { status: "done" })],
  ["return_action_to_inbox", () => api.returnActionToInbox(1)],
  ["delete_action", () => api.deleteAction(1)],
  ["set_focus_slot", () => api.setFocusSlot(1, { slot: "mit1", date: "2025-01-01" })],
  ["clear_focus_slot", () => api.clearFocusSlot(1)],
  ["list_all_subtasks", () => api.listAllSubtasks()],
  ["list_subtasks", () => api.listSubtasks(1)],
  ["count_subtasks", () => api.countSubtasks(1)],
  ["reorder_actions", () => api.reorderActions([{ id: 1, sort_order: 0 }])],
  ["carry_over_focus_actions", () => api.carryOverFocusActions("2025-01-01")],
  ["get_action_notes_images", () => api.getActionNotesImages(1)],
  ["upload_action_notes_image", () => api.uploadActionNotesImage(1, new Uint8Array([0]), "a.png")],
  ["delete_action_notes_image", () => api.deleteActionNotesImage(1, "a.png")],
  ["list_projects", () => api.listProjects()],
  ["create_project", () => api.createProject({ name: "p" })],
  ["update_project", () => api.updateProject(1, { name: "p" })],
  ["archive_project", () => api.archiveProject(1, true)],
  ["reorder_projects", () => api.reorderProjects([])],
  ["upload_project_logo", () => api.uploadProjectLogo("/tmp/l.png")],
  ["delete_project_logo", () => api.deleteProjectLogo("l.png")],
  ["get_logo_path", () => api.getLogoPath("l.png")],
  ["project_logo_exists", () => api.projectLogoExists("l.png")],
  ["list_collections", () => api.listCollections()],
  ["get_collection", () => api.getCollection(1)],
  ["create_collection", () => api.createCollection({ name: "c" })],
  ["update_collection", () => api.updateCollection(1, { name: "c" })],
  ["delete_collection", () => api.deleteCollection(1)],
  ["reorder_collections", () => api.reorderCollections([])],
  ["get_collection_stats", () => api.getCollectionStats(1)],
  ["list_reminders", () => api.listReminders(1)],
  ["create_reminder", () => api.createReminder(1, { remind_at: "2025-01-01 09:00:00" })],
  ["update_reminder", () => api.updateReminder(1, { custom_title: "t" })],
  ["delete_reminder", () => api.deleteReminder(1)],
  ["list_reminder_logs", () => api.listReminderLogs(0, 20, 3)],
  ["list_reminder_logs_by_action", () => api.listReminderLogsByAction(1, 0, 5)],
  ["list_persons", () => api.listPersons()],
  ["create_person", () => api.createPerson({ name: "n" })],
  ["update_person", () => api.updatePerson(1, { name: "n" })],
  ["create_blocker", () => api.createBlocker({ action_id: 1, blocker_type: "time", description: "d" })],
  ["update_blocker", () => api.updateBlocker(1, { description: "d" })],
  ["resolve_blocker", () => api.resolveBlocker(1)],
  ["list_blockers_for_action", () => api.listBlockersForAction(1)],
  ["list_references", () => api.listReferences(1)],
  ["get_reference", () => api.getReference(1)],
  ["create_reference", () => api.createReference(1, { ref_type: "url", path: "https://a" })],
  ["update_reference", () => api.updateReference(1, { title: "t" })],
  ["delete_reference", () => api.deleteReference(1)],
  ["open_reference", () => api.openReference(reference)],
  ["open_url", () => api.openUrl("https://a")],
  ["fetch_url_title", () => api.fetchUrlTitle("https://a")],
  ["list_progress", () => api.listProgress(1)],
  ["get_progress", () => api.getProgress(1)],
  ["create_progress", () => api.createProgress(1, { content: "c" })],
  ["update_progress", () => api.updateProgress(1, { content: "c" })],
  ["delete_progress", () => api.deleteProgress(1)],
  ["get_latest_progress", () => api.getLatestProgress(1)],
  ["get_latest_progress_batch", () => api.getLatestProgressBatch([1, 2])],
  ["list_subtask_progress", () => api.listSubtaskProgress(1)],
  ["upload_progress_image", () => api.uploadProgressImage(1, new Uint8Array([0]), null)],
  ["delete_progress_image", () => api.deleteProgressImage(1, "a.png")],
  ["get_image_path", () => api.getImagePath("a.png")],
  ["get_backup_config", () => api.getBackupConfig()],
  ["set_backup_config", () => api.setBackupConfig(backupConfig)],
  ["create_backup_now", () => api.createBackupNow()],
  ["list_all_backups", () => api.listAllBackups()],
  ["get_backup_info", () => api.getBackupInfo("/b.zip")],
  ["restore_from_backup", () => api.restoreFromBackup("/b.zip")],
  ["delete_backup", () => api.deleteBackup("/b.zip")],
  ["select_backup_directory", () => api.selectBackupDirectory()],
  ["detect_cloud_dirs", () => api.detectCloudDirs()],
  ["reveal_backup_in_folder", () => api.revealBackupInFolder("/b.zip")],
  ["take_restore_failure", () => api.takeRestoreFailure()],
  ["get_ai_config", () => api.getAiConfig()],
  ["set_ai_config", () => api.setAiConfig(aiConfig)],
  ["test_ai_connection", () => api.testAiConnection()],
  ["ai_optimize_title", () => api.aiOptimizeTitle({ title: "t", notes: null, projectName: null })],
  ["ai_optimize_notes", () => api.aiOptimizeNotes({ title: "t", notes: "n", projectName: null })],
  [
    "ai_optimize_progress",
    () =>
      api.aiOptimizeProgress({
        content: "c",
        actionTitle: "t",
        actionNotes: null,
        history: [],
        projectName: null,
      }),
  ],
  [
    "ai_parse_dump_stream",
    () => api.aiParseDumpStream({ text: "t", projects: [], persons: [], today: "2025-01-01" }, "s"),
  ],
  ["ai_parse_dump", () => api.aiParseDump({ text: "t", projects: [], persons: [], today: "2025-01-01" })],
  [
    "ai_generate_report_stream",
    () => api.aiGenerateReportStream({ reportType: "daily", startDate: "d", endDate: "d", sessionId: "s" }),
  ],
  ["ai_generate_report", () => api.aiGenerateReport({ reportType: "weekly", startDate: "d", endDate: "e" })],
  ["compute_insights", () => api.computeInsights()],
  ["ai_generate_insights_stream", () => api.aiGenerateInsightsStream("s")],
  [
    "save_ai_report",
    () => api.saveAiReport({ reportType: "daily", startDate: "d", endDate: "d", content: "c" }),
  ],
  ["get_ai_report", () => api.getAiReport({ reportType: "daily", startDate: "d", endDate: "d" })],
  ["list_ai_reports", () => api.listAiReports({ reportType: "daily" })],
];

// The keys each command decodes, as the table writes them (values the shell supplies left out).
const backendKeys = new Map<string, readonly string[]>(Object.entries(COMMAND_KEYS));

let fake: FakeShell;
beforeEach(() => {
  fake = new FakeShell();
  fake.install();
});
afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

describe("command wrappers", () => {
  it("cover every command of the backend's table", () => {
    const wrapped = new Set(calls.map(([cmd]) => cmd));
    expect([...backendKeys.keys()].filter((cmd) => !wrapped.has(cmd))).toEqual([]);
  });

  it.each(calls)("%s sends the keys its command decodes", async (cmd, call) => {
    fake.on(cmd, () => "answer");
    await expect(call()).resolves.toBe("answer");
    expect(fake.calls.map((c) => c.cmd)).toEqual([cmd]);
    const args = fake.calls[0].args;
    const sent = args === undefined ? [] : Object.keys(JSON.parse(JSON.stringify(args)));
    expect(sent.sort()).toEqual([...(backendKeys.get(cmd) ?? [])].sort());
  });

  it("send no argument object to a command that takes none", async () => {
    fake.on("list_all_subtasks", () => []);
    await api.listAllSubtasks();
    expect(fake.calls[0].args).toBeUndefined();
  });

  it("pass the command's error text through unchanged", async () => {
    fake.on("delete_action", () => {
      throw "Database error: FOREIGN KEY constraint failed";
    });
    await expect(api.deleteAction(1)).rejects.toBe("Database error: FOREIGN KEY constraint failed");
  });
});
