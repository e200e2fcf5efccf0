import { describe, expect, test } from "vitest";
import { remainingTimeText } from "./pomodoro_time";

describe("pomodoro remaining time", () => {
  test.each([
    [null, "00:00"],
    [-5_000, "00:00"], // the end has passed: it stays at zero
    [999, "00:00"],
    [61_000, "01:01"],
    [25 * 60_000, "25:00"],
    [100 * 60_000 + 59_999, "100:59"],
  ])("%j ms left shows %s", (left, text) => {
    const now = 1_700_000_000_000;
    expect(remainingTimeText(left === null ? null : now + left, now)).toBe(text);
  });
});
