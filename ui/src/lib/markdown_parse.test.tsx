// The faster parser draws what the renderer's own parser draws: every one of CommonMark's own
// examples, and the kinds of text the program's reports, notes and help hold. Line ends
// are drawn as "\n" whatever the text held (the renderer's own parser kept "\r\n" and "\r"
// within text, which a browser shows as a space before the line end).
import ReactMarkdown from "react-markdown";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, test } from "vitest";
import { parseMarkdown } from "./markdown_parse";
// @ts-expect-error: the package of CommonMark's examples comes without types
import { tests as commonMarkExamples } from "commonmark-spec";

const keepUrl = (url: string) => url;
// The text drawn by react-markdown: parsed by its own parser, or given the tree.
function drawn(md: string, tree?: ReturnType<typeof parseMarkdown>) {
  function given(this: { parser: unknown }) {
    this.parser = () => tree;
  }
  return renderToStaticMarkup(
    <ReactMarkdown skipHtml urlTransform={keepUrl} remarkPlugins={tree ? [given] : []}>
      {md}
    </ReactMarkdown>,
  );
}

describe("CommonMark's examples", () => {
  const examples = (commonMarkExamples as { markdown: string; section: string; example: number }[]).map(
    (e) => [`${e.example} (${e.section})`, e.markdown] as const,
  );
  test.each(examples)("%s", (_name, md) => expect(drawn(md, parseMarkdown(md))).toBe(drawn(md)));
});

describe("the program's own kinds of text", () => {
  const asset =
    "asset://localhost/" + encodeURIComponent("/home/u/.local/share/com.kelmora.app/images/图 1.png");
  test.each([
    [
      "a report in Chinese",
      "# 今日复盘\n\n## 完成\n\n- 写完**周报**的初稿\n- 对了一遍 `Today` 页面\n  - 子项：颜色\n\n> 提醒：等待超过 7 天的事项需要跟进。\n",
    ],
    ["Windows line ends", "# t\r\n\r\n- a\r\n- b\r\n\r\n```\r\ncode\r\n```\r\npara\r\nline two\r\n"],
    ["old Mac line ends", "a\rb\r\r- c\r"],
    ["an image of the program's own", `说明\n\n![截图](${asset} "标题")`],
    [
      "addresses left for the link to judge",
      "[x](javascript:alert(1)) [y](/inbox) <https://example.org/a?b=1&c=2> [z](https://例子.测试/路径 'title')",
    ],
    [
      "raw HTML among Markdown",
      "<div>\n*x*\n</div>\n\ntext <b onclick=alert(1)>bold</b> after\n\n<!-- note -->",
    ],
    ["a NUL and entities", "a\u0000b &amp; &copy; &#x4e2d; &bogus;"],
    ["a fence left open", "text\n\n```js\nconst a = 1;\n"],
    ["deep nesting", "> ".repeat(40) + "deep\n\n- a\n  - b\n    - c\n      - d\n"],
    ["an empty text", ""],
  ])("%s", (_name, md) => expect(drawn(md, parseMarkdown(md))).toBe(drawn(md).replace(/\r\n?/g, "\n")));

  test("each top-level block says where its first line starts", () => {
    const text = "# t\r\n\r\npara\rnext\n\n   - item\n";
    const starts = parseMarkdown(text).children.map((b) => b.position!.start.offset);
    expect(starts).toEqual([0, text.indexOf("para"), text.indexOf("   - item")]);
  });
});
