import { describe, expect, test } from "vitest";
import { stripMarkdown } from "./strip_markdown";

describe("stripMarkdown", () => {
  test.each([
    ["# Title\n\n**bold** and [link](https://x.test)", "Title bold and link"],
    ["### a\nb", "a\nb"],
    ["before\n```js\nconst x = 1;\n```\nafter", "before after"],
    ["use `npm ci` here", "use npm ci here"],
    ["*a* _b_ ***c*** __d__ ~~e~~", "a b c d e"],
    ["- one\n* two\n+ three\n1. four", "one\ntwo\nthree\nfour"],
    ["> quoted", "quoted"],
    ["a\n\n\n\nb\n\nc", "a b c"],
    ["  padded  ", "padded"],
  ])("%j -> %j", (md, text) => expect(stripMarkdown(md)).toBe(text));
});
