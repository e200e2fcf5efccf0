import { describe, expect, test } from "vitest";
import { type Status, primaryStatusAction, statusTransitions } from "./status_transitions";

describe("the primary transition", () => {
  test.each([
    ["inbox", "标记可行动", "ready", "已标记为可行动"],
    ["ready", "开始执行", "doing", "开始执行"],
    ["doing", "标记完成", "done", "已完成"],
    ["blocked", "恢复可行动", "ready", "已恢复为可行动"],
    ["waiting", "恢复可行动", "ready", "已恢复为可行动"],
    ["done", "重新打开", "ready", "已重新打开"],
    ["dropped", "重新打开", "ready", "已重新打开"],
  ] as const)("%s: %s", (status, label, target, toast) => {
    expect(primaryStatusAction(status)).toEqual({ label, target, toast });
  });
});

describe("the further transitions", () => {
  test.each<[Status, string[]]>([
    ["inbox", ["标记等待某人", "标记为阻塞", "放弃"]],
    ["ready", ["标记完成", "标记等待某人", "标记为阻塞", "退回收件箱", "放弃"]],
    ["doing", ["暂停", "标记等待某人", "标记为阻塞", "退回收件箱"]],
    ["blocked", ["标记完成", "标记等待某人", "退回收件箱", "放弃"]],
    ["waiting", ["标记完成", "标记为阻塞", "退回收件箱", "放弃"]],
    ["done", ["退回收件箱"]],
    ["dropped", ["退回收件箱"]],
  ])("%s", (status, labels) => {
    expect(statusTransitions(status).map((t) => t.label)).toEqual(labels);
  });

  test("the two forms open instead of changing the status", () => {
    const kinds = Object.fromEntries(statusTransitions("ready").map((t) => [t.label, t.kind]));
    expect(kinds).toEqual({
      标记完成: "status",
      标记等待某人: "waiting",
      标记为阻塞: "blocker",
      退回收件箱: "status",
      放弃: "status",
    });
  });

  test.each([
    ["标记完成", "done", "已标记完成"],
    ["退回收件箱", "inbox", "已退回收件箱"],
    ["放弃", "dropped", "已放弃"],
  ])("%s goes to %s with the toast %s", (label, target, toast) => {
    const t = statusTransitions("ready").find((x) => x.label === label);
    expect(t).toEqual({ kind: "status", label, target, toast });
  });

  test("pause takes a doing action back to ready", () => {
    expect(statusTransitions("doing")[0]).toEqual({
      kind: "status",
      label: "暂停",
      target: "ready",
      toast: "已暂停",
    });
  });
});
