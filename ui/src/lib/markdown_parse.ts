// Parses Markdown (CommonMark) into the syntax tree the renderer draws, with markdown-it: several
// times faster than the renderer's own parser, which made a long report arriving at once wait on
// its parse, and linear on the texts that make other parsers quadratic (thousands of links left
// open). Only what drawing needs is kept: the top-level blocks carry the lines they span, nothing
// below them carries a position.
import MarkdownIt from "markdown-it";
import type Token from "markdown-it/lib/token.mjs";
import type { Heading, List, ListItem, Parent, PhrasingContent, Root, RootContent } from "mdast";

// Blocks nested deeper than 100 levels are not drawn (the preset's limit of 20 cut off quotes of
// quotes that the renderer's own parser drew); the limit keeps the parser's recursion bounded.
const md = new MarkdownIt("commonmark", { html: true });
(md.options as { maxNesting?: number }).maxNesting = 100;
// Addresses reach the tree as written (escapes and entities decoded): the link and image
// components judge them, and the renderer encodes them.
md.validateLink = () => true;
md.normalizeLink = (url) => url;
md.normalizeLinkText = (text) => text;

// Every line's start in `text`; lines end in "\n", "\r\n" or "\r", as the parser counts them.
function lineStarts(text: string): number[] {
  const starts = [0];
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 10 || (c === 13 && text.charCodeAt(i + 1) !== 10)) starts.push(i + 1);
  }
  return starts;
}

function append(parent: Parent, node: RootContent) {
  const last = parent.children[parent.children.length - 1];
  // The parser cuts text at escapes, entities and line ends; the tree keeps one text.
  if (node.type === "text" && last?.type === "text") last.value += node.value;
  else (parent.children as RootContent[]).push(node);
}

// An image's alternative text: the text of its description, without markup.
function plainText(tokens: Token[] | null): string {
  let s = "";
  for (const t of tokens ?? []) {
    if (t.type === "text" || t.type === "text_special" || t.type === "code_inline") s += t.content;
    else if (t.type === "softbreak") s += "\n";
    else if (t.type === "image") s += plainText(t.children);
  }
  return s;
}

function inline(tokens: Token[], into: Parent) {
  const stack: Parent[] = [into];
  for (const t of tokens) {
    const top = stack[stack.length - 1];
    switch (t.type) {
      case "text":
      case "text_special":
        append(top, { type: "text", value: t.content });
        break;
      case "softbreak":
        append(top, { type: "text", value: "\n" });
        break;
      case "hardbreak":
        append(top, { type: "break" });
        break;
      case "code_inline":
        append(top, { type: "inlineCode", value: t.content });
        break;
      case "html_inline":
        append(top, { type: "html", value: t.content });
        break;
      case "image":
        append(top, {
          type: "image",
          url: t.attrGet("src") ?? "",
          title: t.attrGet("title"),
          alt: plainText(t.children),
        });
        break;
      case "em_open":
      case "strong_open":
      case "link_open": {
        const node: PhrasingContent =
          t.type === "em_open"
            ? { type: "emphasis", children: [] }
            : t.type === "strong_open"
              ? { type: "strong", children: [] }
              : { type: "link", url: t.attrGet("href") ?? "", title: t.attrGet("title"), children: [] };
        append(top, node);
        stack.push(node);
        break;
      }
      case "em_close":
      case "strong_close":
      case "link_close":
        stack.pop();
        break;
    }
  }
}

// A fence's info string: its first word names the language, the rest is left as meta.
function codeInfo(info: string): { lang: string | null; meta: string | null } {
  const text = md.utils.unescapeAll(info).trim();
  const space = text.search(/[ \t]/);
  if (text === "") return { lang: null, meta: null };
  if (space < 0) return { lang: text, meta: null };
  return { lang: text.slice(0, space), meta: text.slice(space).trim() || null };
}

// The tree holds a block's code without the line end that closes it.
const withoutLastLineEnd = (code: string) => (code.endsWith("\n") ? code.slice(0, -1) : code);

export function parseMarkdown(text: string): Root {
  const tokens = md.parse(text, {});
  const starts = lineStarts(text);
  const root: Root = { type: "root", children: [] };
  const stack: Parent[] = [root];
  // Each open list and whether it is loose: markdown-it hides the paragraphs of a tight list's items.
  const lists: { node: List; loose: boolean | null }[] = [];
  const place = (node: RootContent, t: Token) => {
    if (stack.length === 1 && t.map) {
      const [from, to] = t.map;
      node.position = {
        start: { line: from + 1, column: 1, offset: starts[from] },
        end: { line: to + 1, column: 1, offset: starts[to] ?? text.length },
      };
    }
    append(stack[stack.length - 1], node);
  };
  const open = (node: RootContent & Parent, t: Token) => {
    place(node, t);
    stack.push(node);
  };
  for (const t of tokens) {
    switch (t.type) {
      case "paragraph_open":
        if (lists.length && stack[stack.length - 1].type === "listItem")
          lists[lists.length - 1].loose ??= !t.hidden;
        open({ type: "paragraph", children: [] }, t);
        break;
      case "heading_open":
        open({ type: "heading", depth: Number(t.tag.slice(1)) as Heading["depth"], children: [] }, t);
        break;
      case "blockquote_open":
        open({ type: "blockquote", children: [] }, t);
        break;
      case "bullet_list_open":
      case "ordered_list_open": {
        const ordered = t.type === "ordered_list_open";
        const node: List = {
          type: "list",
          ordered,
          start: ordered ? Number(t.attrGet("start") ?? 1) : null,
          spread: false,
          children: [],
        };
        lists.push({ node, loose: null });
        open(node, t);
        break;
      }
      case "list_item_open":
        open({ type: "listItem", spread: false, children: [] }, t);
        break;
      case "bullet_list_close":
      case "ordered_list_close": {
        const { node, loose } = lists.pop()!;
        node.spread = loose === true;
        for (const item of node.children as ListItem[]) item.spread = node.spread;
        stack.pop();
        break;
      }
      case "paragraph_close":
      case "heading_close":
      case "blockquote_close":
      case "list_item_close":
        stack.pop();
        break;
      case "inline":
        inline(t.children ?? [], stack[stack.length - 1]);
        break;
      case "fence":
        place({ type: "code", ...codeInfo(t.info), value: withoutLastLineEnd(t.content) }, t);
        break;
      case "code_block":
        place({ type: "code", lang: null, meta: null, value: withoutLastLineEnd(t.content) }, t);
        break;
      case "hr":
        place({ type: "thematicBreak" }, t);
        break;
      case "html_block":
        place({ type: "html", value: withoutLastLineEnd(t.content) }, t);
        break;
    }
  }
  return root;
}
