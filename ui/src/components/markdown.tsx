// Markdown text, rendered by the lazily loaded ./markdown_view; the plain text shows meanwhile.
import { lazy, Suspense } from "react";
import type { MarkdownViewProps } from "./markdown_view";

// The caret's look, repeated here so that the fallback does not load the renderer's chunk.
const FALLBACK_CARET = "ml-0.5 inline-block h-4 w-0.5 animate-pulse-stepped bg-amber-500 align-middle";

const MarkdownView = lazy(() => import("./markdown_view"));

export function Markdown(props: MarkdownViewProps) {
  return (
    <Suspense
      fallback={
        <div className="text-sm leading-relaxed whitespace-pre-wrap text-stone-700">
          {props.children}
          {props.caret && <span className={FALLBACK_CARET} aria-hidden />}
        </div>
      }
    >
      <MarkdownView {...props} />
    </Suspense>
  );
}
