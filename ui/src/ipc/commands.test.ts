import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { BACKEND_COMMANDS } from "./commands";

describe("BACKEND_COMMANDS", () => {
  it("names exactly the commands of the backend's table", () => {
    const table = readFileSync(new URL("../../../src/command_table.cpp", import.meta.url), "utf8");
    const names = [...table.matchAll(/(?:sync|async)_command<[^>]*>\(\s*"([^"]+)"/g)].map((m) => m[1]);
    expect(names.length).toBeGreaterThan(0);
    expect([...BACKEND_COMMANDS].sort()).toEqual([...names].sort());
  });
});
