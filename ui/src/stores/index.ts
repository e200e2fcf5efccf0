// The page's stores; screens read them through selectors and change records through their operations.
export * from "./actionSelectors";
export * from "./actionStore";
export * from "./aiConfigStore";
export * from "./collectionStore";
export * from "./progressStore";
export * from "./projectStore";
export * from "./referenceStore";
export * from "./reminderLogStore";
export * from "./reminderStore";
export * from "./uiStore";
export * from "./backupStore";
export * from "./updateStore";
export * from "./personStore";
export * from "./dayStore";
