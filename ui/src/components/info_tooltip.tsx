// A small question mark that explains something on hover.
import { CircleQuestionMark } from "lucide-react";
import { Tooltip } from "@/components/ui/tooltip";

export function InfoTooltip({ text }: { text: string }) {
  return (
    <Tooltip content={text} delayDuration={200} side="top">
      <button
        type="button"
        aria-label={text}
        className="inline-flex items-center text-stone-400 transition-colors hover:text-stone-600"
      >
        <CircleQuestionMark className="size-3" aria-hidden />
      </button>
    </Tooltip>
  );
}
