import { describe, expect, test } from "vitest";
import { selectTrigger } from "./select";

describe("Select trigger", () => {
  const options = [
    { value: "", label: "无" },
    { value: "high", label: "高", description: "精力充沛" },
    { value: "low", label: "低" },
  ];
  test.each([
    ["high", undefined, { text: "高 - 精力充沛", muted: false }],
    ["low", undefined, { text: "低", muted: false }],
    ["medium", undefined, { text: "请选择", muted: true }], // no option has it
    [null, undefined, { text: "请选择", muted: true }],
    ["", "", { text: "无", muted: true }], // the "none" option, drawn grey
    ["", undefined, { text: "无", muted: false }],
  ])("value %j with emptyValue %j", (value, emptyValue, shown) => {
    expect(selectTrigger(value, options, "请选择", emptyValue)).toEqual(shown);
  });
});
