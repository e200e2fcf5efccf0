// The page's one door to the backend; screens and stores import from "@/ipc".
export * from "./analytics";
export * from "./api";
export * from "./commands";
export * from "./event";
export * from "./events";
export * from "./shell";
export * from "./types";
