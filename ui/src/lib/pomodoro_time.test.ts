import { describe, expect, test } from "vitest";
import { remainingTimeText } from "./pomodoro_time";

describe("pomodoro remaining time", () => {
  test.each([
    [null, "00:00"],
    [-5_000, "00:00"], // the end has passed: it stays at zero
    [0, "00:00"],
    [1, "00:01"], // the last moment of a phase is not shown as over
    [999, "00:01"],
    [1_000, "00:01"],
    [61_000, "01:01"],
    [25 * 60_000, "25:00"],
    [25 * 60_000 - 5, "25:00"], // the first draw, a few milliseconds after the start
    [25 * 60_000 - 1_000, "24:59"],
    [100 * 60_000 + 59_000, "100:59"],
  ])("%j ms left shows %s", (left, text) => {
    const now = 1_700_000_000_000;
    expect(remainingTimeText(left === null ? null : now + left, now)).toBe(text);
  });
});
