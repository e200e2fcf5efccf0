// The one Markdown renderer of the page (notes, help, reports). Safe by construction: raw HTML is
// never rendered, links never navigate the web view (an http or https link opens in the user's
// browser through the backend, anything else is plain text), and images show only when they come
// through the shell's asset protocol. Loaded lazily through ./markdown.
import { Fragment, memo, useMemo, useState, type ComponentProps, type MouseEvent } from "react";
import type { Element, ElementContent, Root } from "hast";
import type { Root as MarkdownRoot } from "mdast";
import ReactMarkdown, { type Components } from "react-markdown";
import type { PluggableList, Processor } from "unified";
import { convertFileSrc, openUrl } from "@/ipc";
import { cn } from "@/lib/cn";
import { MarkdownBlockSplitter, type FinishedBlock as Block } from "@/lib/markdown_blocks";
import { parseMarkdown } from "@/lib/markdown_parse";

// How a link's address is treated: opened outside, or shown as text only.
export function linkAction(href: string | undefined): "open" | "text" {
  if (!href) return "text";
  try {
    const url = new URL(href);
    return url.protocol === "http:" || url.protocol === "https:" ? "open" : "text";
  } catch {
    return "text"; // relative addresses would resolve against the page itself
  }
}

function assetPrefix(): string | null {
  try {
    return convertFileSrc("", "asset");
  } catch {
    return null; // outside the shell there is no asset protocol
  }
}

// Whether an image address is one of the shell's asset-protocol addresses.
export function isAssetImage(src: string | undefined, prefix: string | null = assetPrefix()): boolean {
  // The shell serves such an address only for files under the application data directory.
  return !!src && !!prefix && src.startsWith(prefix) && src.length > prefix.length;
}

// A click on a link never reaches what holds the text (a box that opens an editor on a click).
// `onLinkError` is told when a link cannot be opened: its address is not a web address, or the
// backend refused or failed to open it.
export function SafeLink({
  href,
  children,
  onLinkError,
}: ComponentProps<"a"> & { onLinkError?: () => void }) {
  if (linkAction(href) === "text") {
    if (!onLinkError || !href) return <span>{children}</span>;
    return (
      <span
        className="cursor-not-allowed underline decoration-stone-300 decoration-dotted"
        onClick={(e) => {
          e.stopPropagation();
          onLinkError();
        }}
      >
        {children}
      </span>
    );
  }
  const open = (e: MouseEvent) => {
    e.preventDefault();
    e.stopPropagation();
    openUrl(href!).catch((err) => {
      console.error("Failed to open link:", err);
      onLinkError?.();
    });
  };
  return (
    <a
      href={href}
      onClick={open}
      onAuxClick={(e) => e.preventDefault()}
      className="text-amber-700 underline decoration-amber-300 underline-offset-2 hover:text-amber-800"
    >
      {children}
    </a>
  );
}

function SafeImage({ src, alt }: ComponentProps<"img">) {
  const source = typeof src === "string" ? src : undefined;
  if (!isAssetImage(source)) return alt ? <span>{alt}</span> : null;
  return <img src={source} alt={alt ?? ""} className="my-2 max-w-full rounded-md" />;
}

// Addresses are judged by the link and image components above, not rewritten.
const keepUrl = (url: string) => url;

// The caret of a text that is still arriving: a thin pulsing bar.
export const CARET_CLASS = "ml-0.5 inline-block h-4 w-0.5 animate-pulse-stepped bg-amber-500 align-middle";

function caretElement(): Element {
  return {
    type: "element",
    tagName: "span",
    properties: { className: CARET_CLASS.split(" "), ariaHidden: "true", dataCaret: "" },
    children: [],
  };
}

// Elements that hold no children (a text ending in a rule must not put the caret into the <hr>).
const VOID_TAGS = new Set(["br", "hr", "img"]);

// Puts the caret right after the last word: into the innermost last element that holds text
// (the last paragraph, the last item of the last list), not under the rendered blocks.
function appendCaret() {
  return (tree: Root) => {
    let parent: Root | Element = tree;
    for (;;) {
      const last: ElementContent | undefined = [...parent.children]
        .reverse()
        .find(
          (c): c is ElementContent => c.type === "element" || (c.type === "text" && c.value.trim() !== ""),
        );
      if (!last || last.type !== "element" || VOID_TAGS.has(last.tagName)) break;
      parent = last;
    }
    parent.children.push(caretElement());
  };
}

export interface MarkdownViewProps {
  children: string;
  className?: string;
  onLinkError?: () => void;
  // Shows the caret of a text still arriving after its last word.
  caret?: boolean;
  // For a text that grows at its end (a streamed report): each finished block is rendered once
  // and kept, and only the block being written is parsed again. The result is the same.
  blocks?: boolean;
}

const CARET_PLUGINS = [appendCaret];

// The parser of a text whose tree is already known: the tree itself (never changed downstream).
function parsedAs(this: Processor, tree: MarkdownRoot) {
  this.parser = () => tree;
}

// Any other text is parsed by lib/markdown_parse (markdown-it), not by the renderer's own parser.
function fastParse(this: Processor) {
  this.parser = (text) => parseMarkdown(text);
}

const FAST_PARSE: PluggableList = [fastParse];

function Rendered({
  text,
  components,
  caret,
  parsed,
}: {
  text: string;
  components: Components;
  caret: boolean;
  parsed?: PluggableList;
}) {
  return (
    <ReactMarkdown
      skipHtml
      components={components}
      urlTransform={keepUrl}
      remarkPlugins={parsed ?? FAST_PARSE}
      rehypePlugins={caret ? CARET_PLUGINS : undefined}
    >
      {text}
    </ReactMarkdown>
  );
}

// A finished piece, drawn from the tree its split already made (a long text arriving at once is
// parsed once, not twice); drawn again only when the link handler changes.
export const FinishedBlock = memo(function FinishedBlock({
  block,
  components,
}: {
  block: Block;
  components: Components;
}) {
  const parsed = useMemo<PluggableList>(() => [[parsedAs, block.tree]], [block]);
  return <Rendered text={block.text} components={components} caret={false} parsed={parsed} />;
});

function GrowingText({ text, components, caret }: { text: string; components: Components; caret: boolean }) {
  const [splitter] = useState(() => new MarkdownBlockSplitter());
  const { finished, open } = useMemo(() => splitter.update(text), [splitter, text]);
  // The whole text's blocks are separated by a line break; so are the pieces'.
  return (
    <>
      {finished.map((block, i) => (
        <Fragment key={i}>
          {i > 0 && "\n"}
          <FinishedBlock block={block} components={components} />
        </Fragment>
      ))}
      {finished.length > 0 && "\n"}
      <Rendered text={open} components={components} caret={caret} />
    </>
  );
}

// The elements the view draws its own way: links and images.
export function markdownComponents(onLinkError?: () => void): Components {
  return { a: (props) => <SafeLink {...props} onLinkError={onLinkError} />, img: SafeImage };
}

export default function MarkdownView({
  children,
  className,
  onLinkError,
  caret = false,
  blocks = false,
}: MarkdownViewProps) {
  const components = useMemo(() => markdownComponents(onLinkError), [onLinkError]);
  return (
    <div
      className={cn(
        "text-sm leading-relaxed text-stone-700 [&_blockquote]:border-l-2 [&_blockquote]:border-stone-200 [&_blockquote]:pl-3 [&_blockquote]:text-stone-500",
        "[&_code]:rounded [&_code]:bg-stone-100 [&_code]:px-1 [&_code]:font-mono [&_code]:text-[0.85em] [&_pre]:overflow-x-auto [&_pre]:rounded-md [&_pre]:bg-stone-100 [&_pre]:p-3 [&_pre_code]:bg-transparent [&_pre_code]:p-0",
        "[&_h1]:mt-4 [&_h1]:mb-2 [&_h1]:text-lg [&_h1]:font-semibold [&_h2]:mt-3 [&_h2]:mb-2 [&_h2]:text-base [&_h2]:font-semibold [&_h3]:mt-3 [&_h3]:mb-1 [&_h3]:font-semibold",
        "[&_hr]:my-3 [&_hr]:border-stone-200 [&_ol]:my-2 [&_ol]:list-decimal [&_ol]:pl-5 [&_p]:my-2 [&_ul]:my-2 [&_ul]:list-disc [&_ul]:pl-5 [&>*:first-child]:mt-0",
        // While a text grows at its end, WebKit's CPU painter paints the lists and quotes already
        // shown again for every piece that arrives (the whole window's height of them, once the
        // text is long): each is laid out and painted by itself instead. The margins of its
        // first and last blocks then no longer merge with its own, so they are dropped, and a
        // quote takes its paragraphs' margins as its own: each keeps the spacing it had.
        blocks &&
          "[&_:is(ul,ol,blockquote)]:[contain:layout_paint] [&_:is(ul,ol)>li:first-child>p:first-child]:mt-0 [&_:is(ul,ol)>li:last-child>:last-child]:mb-0 [&_blockquote]:my-2 [&>blockquote:first-child]:mt-2 [&_blockquote>:first-child]:mt-0 [&_blockquote>:last-child]:mb-0",
        className,
      )}
    >
      {blocks ? (
        <GrowingText text={children} components={components} caret={caret} />
      ) : (
        <Rendered text={children} components={components} caret={caret} />
      )}
    </div>
  );
}
