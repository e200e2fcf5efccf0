export * from "./actions";
export * from "./ai";
export * from "./app";
export * from "./backup";
export * from "./people";
export * from "./projects";
export * from "./reminders";
export * from "./desktop";
