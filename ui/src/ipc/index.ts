// The page's one door to the backend; screens and stores import from "@/ipc".
export * from "./commands";
export * from "./event";
export * from "./shell";
