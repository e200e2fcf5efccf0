// Markdown text, rendered by the lazily loaded ./markdown_view; the plain text shows meanwhile.
import { lazy, Suspense } from "react";
import type { MarkdownViewProps } from "./markdown_view";

const MarkdownView = lazy(() => import("./markdown_view"));

export function Markdown(props: MarkdownViewProps) {
  return (
    <Suspense
      fallback={
        <div className="text-sm leading-relaxed whitespace-pre-wrap text-stone-700">{props.children}</div>
      }
    >
      <MarkdownView {...props} />
    </Suspense>
  );
}
