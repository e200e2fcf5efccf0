// A report's text as Markdown, with a caret while it streams and a copy button when it is done.
import { useEffect, useRef, useState } from "react";
import { Check, Copy } from "lucide-react";
import { toast } from "sonner";
import { Markdown } from "@/components/markdown";
import { Button } from "@/components/ui";

export function ReportView({ content, streaming }: { content: string; streaming: boolean }) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(content);
      toast.success("已复制到剪贴板");
      setCopied(true);
      if (timer.current) clearTimeout(timer.current);
      timer.current = setTimeout(() => setCopied(false), 2000);
    } catch (e) {
      console.error("Failed to copy report:", e);
      toast.error("复制失败");
    }
  };

  return (
    // A report can be many screens tall: its card's shadow is drawn without a blur, which a CPU
    // painter would make from the whole card for every frame that paints it.
    <article
      aria-label="报告内容"
      className="shadow-sm-unblurred rounded-xl border border-stone-200 bg-white"
    >
      <div className="px-6 py-5">
        <Markdown className="text-sm" caret={streaming} blocks>
          {content}
        </Markdown>
      </div>
      {!streaming && content !== "" && (
        <footer className="flex justify-end border-t border-stone-100 px-4 py-2">
          <Button variant="quiet" size="xs" className="gap-1.5" onClick={() => void copy()}>
            {copied ? (
              <Check className="size-3.5 text-green-600" aria-hidden />
            ) : (
              <Copy className="size-3.5" aria-hidden />
            )}
            复制为 Markdown
          </Button>
        </footer>
      )}
    </article>
  );
}
