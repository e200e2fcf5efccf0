// The page's stores; screens read them through selectors and change records through their operations.
export * from "./action_selectors";
export * from "./action_store";
export * from "./ai_config_store";
export * from "./collection_store";
export * from "./progress_store";
export * from "./project_store";
export * from "./reference_store";
export * from "./reminder_log_store";
export * from "./reminder_store";
export * from "./ui_store";
export * from "./backup_store";
export * from "./update_store";
export * from "./person_store";
export * from "./day_store";
export * from "./follow";
export * from "./notes_image_store";
