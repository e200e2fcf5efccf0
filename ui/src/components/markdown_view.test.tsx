// The shared Markdown renderer shows no raw HTML, follows no link inside the page, and shows
// images only from the shell's asset protocol.
import type { MouseEvent, ReactElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { beforeEach, describe, expect, test } from "vitest";
import { FakeShell } from "@/ipc/fake_shell";
import { MarkdownBlockSplitter, splitMarkdownBlocks, type MarkdownBlocks } from "@/lib/markdown_blocks";
import MarkdownView, {
  FinishedBlock,
  SafeLink,
  isAssetImage,
  linkAction,
  markdownComponents,
} from "./markdown_view";

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
  shell.commands.set("open_url", () => null);
  shell.install();
});

const html = (md: string) => renderToStaticMarkup(<MarkdownView>{md}</MarkdownView>);

describe("links", () => {
  test.each([
    ["https://example.org/a?b=1", "open"],
    ["http://127.0.0.1:8080/", "open"],
    ["javascript:alert(1)", "text"],
    ["JaVaScRiPt:alert(1)", "text"],
    ["data:text/html,<b>x</b>", "text"],
    ["file:///etc/passwd", "text"],
    ["kelmora://localhost/settings", "text"],
    ["/today", "text"],
    ["#top", "text"],
    ["mailto:a@b.test", "text"],
    ["", "text"],
  ])("%s is %s", (href, action) => expect(linkAction(href)).toBe(action));

  test("an http link is an anchor; any other address leaves only its text", () => {
    const out = html("[site](https://example.org/x) and [evil](javascript:alert(1)) and [rel](/inbox)");
    expect(out).toContain('<a href="https://example.org/x"');
    expect(out).toContain("<span>evil</span>");
    expect(out).toContain("<span>rel</span>");
    expect(out).not.toMatch(/javascript:|href="\/inbox"/);
  });

  test("a click opens the address through open_url and keeps the page where it is", async () => {
    const anchor = SafeLink({ href: "https://example.org/x", children: "x" }) as ReactElement<{
      onClick: (e: MouseEvent) => void;
    }>;
    let prevented = false;
    let stopped = false;
    anchor.props.onClick({
      preventDefault: () => (prevented = true),
      stopPropagation: () => (stopped = true),
    } as unknown as MouseEvent);
    await Promise.resolve();
    expect(prevented).toBe(true);
    expect(stopped).toBe(true); // a link inside a clickable box does not click the box
    expect(shell.calls).toEqual([{ cmd: "open_url", args: { url: "https://example.org/x" } }]);
  });

  test("a click on a link that cannot be opened tells the caller and opens nothing", () => {
    let told = 0;
    const span = SafeLink({
      href: "mailto:a@example.org",
      children: "mail",
      onLinkError: () => told++,
    }) as ReactElement<{
      onClick: (e: MouseEvent) => void;
    }>;
    span.props.onClick({ stopPropagation: () => {} } as unknown as MouseEvent);
    expect(told).toBe(1);
    expect(shell.calls).toEqual([]);
  });
});

describe("raw HTML", () => {
  test.each([
    "<script>alert(1)</script>",
    '<img src="x" onerror="alert(1)">',
    '<a href="javascript:alert(1)">x</a>',
    '<iframe src="https://example.org"></iframe>',
    "text <b onclick=alert(1)>bold</b> after",
  ])("%s renders no element of its own", (md) => {
    const out = html(md);
    expect(out).not.toMatch(/<(script|img|iframe|b)\b|onerror|onclick|href=/i);
  });

  test("Markdown itself still renders", () => {
    expect(html("# Title\n\n**bold** and `code`\n\n- one")).toBe(
      '<div class="' +
        html("").match(/class="([^"]*)"/)![1] +
        '"><h1>Title</h1>\n<p><strong>bold</strong> and <code>code</code></p>\n<ul>\n<li>one</li>\n</ul></div>',
    );
  });
});

describe("images", () => {
  const asset =
    "asset://localhost/" + encodeURIComponent("/home/u/.local/share/com.kelmora.app/images/a.png");
  test.each([
    [asset, true],
    ["asset://localhost/", false],
    ["https://example.org/track.png", false],
    ["data:image/png;base64,AAAA", false],
    ["file:///home/u/a.png", false],
    ["/asset/x.png", false],
  ])("%s shows: %s", (src, shown) => expect(isAssetImage(src)).toBe(shown));

  test("an image from elsewhere leaves its alternative text", () => {
    expect(html("![a pixel](https://example.org/p.png)")).toContain("<span>a pixel</span>");
    expect(html("![a pixel](https://example.org/p.png)")).not.toContain("<img");
    expect(html(`![logo](${asset})`)).toContain(`<img src="${asset}" alt="logo"`);
  });

  test("outside the shell no image shows", () => {
    delete (globalThis as { window?: unknown }).window;
    expect(isAssetImage(asset)).toBe(false);
  });
});

describe("the caret of a text still arriving", () => {
  const caretHtml = (md: string) => renderToStaticMarkup(<MarkdownView caret>{md}</MarkdownView>);
  const CARET = /<span class="[^"]*animate-pulse[^"]*" aria-hidden="true" data-caret=""><\/span>/;

  // The caret sits right after the last word, inside the innermost block that holds it.
  test.each([
    ["a paragraph", "first\n\nlast words", /<p>last words<span[^>]*data-caret[^>]*><\/span><\/p><\/div>$/],
    ["a list", "- one\n- two", /<li>two<span[^>]*data-caret[^>]*><\/span><\/li>\s*<\/ul><\/div>$/],
    [
      "emphasis at the end",
      "say **loud**",
      /<strong>loud<span[^>]*data-caret[^>]*><\/span><\/strong><\/p><\/div>$/,
    ],
    ["a heading", "# Title", /<h1>Title<span[^>]*data-caret[^>]*><\/span><\/h1><\/div>$/],
    ["a rule, which holds nothing", "text\n\n***", /<hr\/>\s*<span[^>]*data-caret[^>]*><\/span><\/div>$/],
    ["nothing yet", "", /<div[^>]*><span[^>]*data-caret[^>]*><\/span><\/div>$/],
  ])("in %s", (_name, md, where) => {
    const out = caretHtml(md);
    expect(out).toMatch(CARET);
    expect(out.match(/data-caret/g)).toHaveLength(1);
    expect(out).toMatch(where);
  });

  test("is absent when the text is complete", () => {
    expect(html("done")).not.toContain("data-caret");
  });
});

describe("a text that grows at its end, drawn block by block", () => {
  const inner = (md: string, caret = false) =>
    renderToStaticMarkup(<MarkdownView caret={caret}>{md}</MarkdownView>).replace(
      /^<div[^>]*>|<\/div>$/g,
      "",
    );
  // What the view shows from the pieces: the finished blocks (drawn from their trees) and the
  // open one, each rendered alone.
  const finishedHtml = (b: MarkdownBlocks["finished"][number]) =>
    renderToStaticMarkup(<FinishedBlock block={b} components={markdownComponents()} />);
  const pieces = ({ finished, open }: MarkdownBlocks, caret: boolean) =>
    [...finished.map(finishedHtml), inner(open, caret)].join("\n");

  const REPORT = [
    "# 今日复盘\n\n## 完成\n\n- 写完**周报**的初稿\n- 和设计对了一遍 `Today` 页面\n  - 子项：颜色\n  - 子项：间距\n\n",
    "1. 第一件\n2. 第二件\n\n   第二件的补充段落\n3. 第三件\n\n",
    "```ts\nconst a = 1;\n\n\nconst b = `x`;\n```\n\n> 引用一句\n继续引用（懒惰续行）\n\n",
    "段落一\n段落一的第二行\n\n设置型标题\n===\n\n段落\n***\n***x 不是分隔线\n\n",
    "    缩进代码\n    第二行\n\n- a\n+ b\n\n10. 十\n11. 十一\n\n<div>原始 HTML</div>\n\n结尾，没有换行",
  ].join("");

  // Chunk lengths: every character, the service's small deltas, and uneven pieces.
  const CHUNKINGS: [string, (i: number) => number][] = [
    ["one character at a time", () => 1],
    ["three characters at a time", () => 3],
    ["uneven pieces", (i) => [5, 1, 17, 2, 40, 9][i % 6]],
    ["200 characters at a time", () => 200],
  ];

  test.each(CHUNKINGS)(
    "shows what the whole text renders after every chunk: %s",
    (_name, size) => {
      const splitter = new MarkdownBlockSplitter();
      let text = "";
      for (let i = 0; text.length < REPORT.length; i++) {
        text = REPORT.slice(0, text.length + size(i));
        const blocks = splitter.update(text);
        expect(blocks.finished.map((b) => b.text).join("") + blocks.open).toBe(text);
        expect(pieces(blocks, true)).toBe(inner(text, true));
      }
      // The finished part was really kept apart: only the last blocks are parsed again.
      expect(splitter.update(REPORT).open.length).toBeLessThan(60);
    },
    120_000,
  ); // every character renders the whole text too: slow on a loaded machine

  test.each([
    ["a rule that a later character turns into text", "a\n\n***", "x more"],
    ["a fence that a later character turns into text", "a\n\n```", "x ` y\n```"],
    ["a list item that its next line continues", "- a\n\n", "  b\n\nc"],
    ["a paragraph that its next line turns into a heading", "a\n\nb\n", "---\n"],
    ["an empty item that cannot break a paragraph", "a\n\nb\n-", " c\n"],
    ["a text with Windows line ends", "# t\r\n\r\n- a\r\n", "- b\r\n\r\nc"],
  ])("%s", (_name, first, then) => {
    const splitter = new MarkdownBlockSplitter();
    splitter.update(first);
    const blocks = splitter.update(first + then);
    expect(pieces(blocks, false)).toBe(inner(first + then));
  });

  test("a link reference definition, which may be used above it, keeps the text whole", () => {
    const splitter = new MarkdownBlockSplitter();
    expect(splitter.update("# t\n\nsee [the site][s]\n\nmore\n").finished.length).toBeGreaterThan(0);
    const blocks = splitter.update("# t\n\nsee [the site][s]\n\nmore\n\n[s]: https://example.org/\n");
    expect(blocks.finished).toEqual([]);
    expect(inner(blocks.open)).toContain('<a href="https://example.org/"');
  });

  test("a text that does not continue the last one starts afresh", () => {
    const splitter = new MarkdownBlockSplitter();
    splitter.update("# old\n\nold text\n");
    const blocks = splitter.update("# new\n\n- a\n");
    expect(blocks.finished.map((b) => b.text).join("") + blocks.open).toBe("# new\n\n- a\n");
    expect(pieces(blocks, false)).toBe(inner("# new\n\n- a\n"));
  });

  test("the view renders the same document as the whole text", () => {
    const out = renderToStaticMarkup(
      <MarkdownView blocks caret>
        {REPORT}
      </MarkdownView>,
    );
    // Inside its box, whose style differs (its lists are laid out each by itself).
    expect(out.replace(/^<div[^>]*>|<\/div>$/g, "")).toBe(inner(REPORT, true));
    expect(splitMarkdownBlocks(REPORT).finished.length).toBeGreaterThan(0);
  });
});
