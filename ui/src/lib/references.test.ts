import { describe, expect, test } from "vitest";
import { isAbsoluteUrl, isWebUrl, referenceDisplayName } from "./references";

describe("references", () => {
  test.each([
    [{ ref_type: "url", path: "https://example.org/a/b", title: null }, "example.org"],
    [{ ref_type: "url", path: "https://example.org/a", title: "" }, "example.org"],
    [{ ref_type: "url", path: "not an address", title: null }, "not an address"],
    [{ ref_type: "url", path: "https://x.org", title: "Docs" }, "Docs"],
    [{ ref_type: "file", path: "/home/u/report.pdf", title: null }, "report.pdf"],
    [{ ref_type: "folder", path: "/home/u/work/", title: null }, "/home/u/work/"],
    [{ ref_type: "file", path: "C:\\docs\\a.txt", title: null }, "C:\\docs\\a.txt"],
  ])("display name of %j", (ref, name) => expect(referenceDisplayName(ref)).toBe(name));

  test.each([
    ["https://example.org", true, true],
    ["http://127.0.0.1:8080/x", true, true],
    ["javascript:alert(1)", true, false],
    ["file:///etc/passwd", true, false],
    ["mailto:a@b.c", true, false],
    ["example.org", false, false],
    ["word", false, false],
  ])("%s absolute=%s web=%s", (text, absolute, web) => {
    expect(isAbsoluteUrl(text)).toBe(absolute);
    expect(isWebUrl(text)).toBe(web);
  });
});
