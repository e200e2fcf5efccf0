// The page's one door to the backend; screens and stores import from "@/ipc".
export * from "./analytics";
export * from "./changes";
export * from "./client";
export * from "./commands";
export * from "./desktop";
export * from "./enumerations";
export * from "./event";
export * from "./event_surface";
export * from "./events";
export * from "./shell";
export * from "./types";
export * from "./updater";
