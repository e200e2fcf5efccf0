import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { AI_COMMANDS, BACKEND_COMMANDS } from "./commands";

const table = readFileSync(new URL("../../../src/command_table.cpp", import.meta.url), "utf8");
const backend = [...table.matchAll(/(?:sync|async|read|write)_command<[^>]*>\(\s*"([^"]+)"/g)].map((m) => m[1]);

describe("BACKEND_COMMANDS", () => {
  it("names every command of the backend's table", () => {
    expect(backend.length).toBeGreaterThan(0);
    expect(backend.filter((name) => !(BACKEND_COMMANDS as readonly string[]).includes(name))).toEqual([]);
  });

  // The AI module's commands may not be in the table yet; every other name must be.
  it("names nothing the backend lacks, apart from the AI service's commands", () => {
    const extra = BACKEND_COMMANDS.filter((name) => !backend.includes(name));
    expect(extra.filter((name) => !(AI_COMMANDS as readonly string[]).includes(name))).toEqual([]);
  });

  it("names each command once", () => {
    expect(new Set(BACKEND_COMMANDS).size).toBe(BACKEND_COMMANDS.length);
  });
});
