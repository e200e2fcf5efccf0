// A small question mark that explains something on hover.
import { CircleQuestionMark } from "lucide-react";
import { Tooltip } from "@/components/ui/tooltip";
import { Button } from "@/components/ui/button";

export function InfoTooltip({ text }: { text: string }) {
  return (
    <Tooltip content={text} delayDuration={200} side="top">
      <Button variant="hint" size="text" aria-label={text}>
        <CircleQuestionMark className="size-3" aria-hidden />
      </Button>
    </Tooltip>
  );
}
