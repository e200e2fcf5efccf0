// The page's one door to the backend; screens and stores import from "@/ipc".
export * from "./analytics";
export * from "./changes";
export * from "./client";
export * from "./command_records";
export * from "./command_results";
// Declared on both sides: as the page sends them and as the backend answers.
export type { AiConfig } from "./command_records";
export type { ActionReference, BackupConfig } from "./command_results";
export * from "./commands";
export * from "./desktop";
export * from "./enumerations";
export * from "./event";
export * from "./event_surface";
export * from "./events";
export * from "./records";
export * from "./shell";
export * from "./stored_settings";
export * from "./updater";
