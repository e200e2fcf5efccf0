// Cuts a Markdown text that grows at its end (a streamed report) into finished blocks and the
// block still being written, so that a view renders each finished block once and parses only
// the last one again as text arrives.
//
// A top-level block is finished once a later complete line has opened another top-level block:
// CommonMark closes blocks line by line and never reopens them, and a line that opens a
// top-level block starts with nothing open but the document, so the text from that line on
// parses alone as it does within the whole. Only complete lines are judged: a line still being
// written can change what it opens ("***" is a rule, "***x" continues a paragraph). Link
// reference definitions are the one thing shared across blocks, so a text that may hold one is
// never cut.
import type { Root } from "mdast";
import { parseMarkdown } from "./markdown_parse";

// A finished piece: its source text, and its syntax tree from the parse that found it finished,
// which a view can draw without parsing the text again.
export interface FinishedBlock {
  text: string;
  tree: Root;
}

export interface MarkdownBlocks {
  // Finished pieces (each one or more top-level blocks), in order; the whole text is
  // `finished.map((b) => b.text).join("") + open`.
  finished: readonly FinishedBlock[];
  // The text from the last finished block on: the block being written.
  open: string;
}

// A "]:" may close a definition's label; without one the text defines nothing.
const MAY_DEFINE = "]:";

export class MarkdownBlockSplitter {
  private text = "";
  private finished: FinishedBlock[] = [];
  private offset = 0;
  private uncut = false;

  // The blocks of `text`. A text that continues the last one is cut from where it stopped;
  // any other starts afresh.
  update(text: string): MarkdownBlocks {
    if (!text.startsWith(this.text)) {
      this.text = "";
      this.finished = [];
      this.offset = 0;
      this.uncut = false;
    }
    // Only the new part (and the character before it, for a "]" ending the old) is searched.
    if (!this.uncut && text.includes(MAY_DEFINE, Math.max(0, this.text.length - 1))) {
      this.uncut = true;
      this.finished = [];
      this.offset = 0;
    }
    this.text = text;
    if (this.uncut) return { finished: this.finished, open: text };

    const end = text.lastIndexOf("\n") + 1;
    if (end > this.offset) {
      const lines = text.slice(this.offset, end);
      const blocks = parseMarkdown(lines).children;
      // Raw HTML is never drawn: the open piece keeps the last block that is, so that the caret
      // of a text still arriving finds the same last word as in the whole text.
      let k = blocks.length - 1;
      while (k >= 0 && blocks[k].type === "html") k--;
      const last = blocks[k]?.position?.start.offset;
      if (k >= 1 && last !== undefined) {
        // From the start of the last block's line (a block may be indented by up to 3 blanks).
        const cut = lines.lastIndexOf("\n", last - 1) + 1;
        if (cut > 0) {
          const tree: Root = { type: "root", children: blocks.slice(0, k) };
          this.finished = [...this.finished, { text: lines.slice(0, cut), tree }];
          this.offset += cut;
        }
      }
    }
    return { finished: this.finished, open: text.slice(this.offset) };
  }
}

// The blocks of a whole text at once.
export function splitMarkdownBlocks(text: string): MarkdownBlocks {
  return new MarkdownBlockSplitter().update(text);
}
