import { expect, test } from "vitest";
import { dueFollowUps, followUpNotification } from "./follow_up";

test.each([
  ["waiting, due yesterday", "waiting", "2025-06-19", true],
  ["waiting, due today", "waiting", "2025-06-20", true],
  ["waiting, due tomorrow", "waiting", "2025-06-21", false],
  ["waiting, no due date", "waiting", null, false],
  ["waiting, a cleared due date", "waiting", "", false],
  ["ready, due yesterday", "ready", "2025-06-19", false],
  ["blocked, due today", "blocked", "2025-06-20", false],
])("%s", (_n, status, due_date, counted) => {
  expect(dueFollowUps([{ status, due_date }], "2025-06-20")).toHaveLength(counted ? 1 : 0);
});

test("the notification names the count", () => {
  expect(followUpNotification(3)).toEqual({ title: "该跟进了", body: "你有 3 个任务需要跟进" });
});
