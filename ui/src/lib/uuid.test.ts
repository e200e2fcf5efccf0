import { expect, test } from "vitest";
import { randomUuid } from "./uuid";

test("a version-4 UUID with the variant bits set, whatever the random bytes", () => {
  const shape = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
  expect(randomUuid((b) => b.fill(0xff))).toBe("ffffffff-ffff-4fff-bfff-ffffffffffff");
  expect(randomUuid((b) => b.fill(0))).toBe("00000000-0000-4000-8000-000000000000");
  const seen = new Set(Array.from({ length: 50 }, () => randomUuid()));
  expect(seen.size).toBe(50);
  for (const id of seen) expect(id).toMatch(shape);
});
