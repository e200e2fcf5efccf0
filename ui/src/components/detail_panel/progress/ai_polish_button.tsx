import { Loader2, Sparkles } from "lucide-react";
import { Tooltip } from "@/components/ui/tooltip";

export interface AiPolishButtonProps {
  configured: boolean;
  busy: boolean;
  disabled: boolean;
  onClick: () => void;
}

// The spark button of the progress log; its tooltip says what is missing when AI is not set up.
export function AiPolishButton({ configured, busy, disabled, onClick }: AiPolishButtonProps) {
  return (
    <Tooltip content={configured ? "AI 润色" : "请先在设置中配置 AI"}>
      <span tabIndex={configured ? -1 : 0} className="inline-flex">
        <button
          type="button"
          aria-label="AI 润色"
          disabled={!configured || disabled}
          onClick={onClick}
          className="inline-flex size-6 items-center justify-center rounded-md text-amber-500 hover:bg-amber-50 disabled:cursor-not-allowed disabled:text-stone-300"
        >
          {busy ? (
            <Loader2 className="size-3.5 animate-spin" aria-hidden />
          ) : (
            <Sparkles className="size-3.5" aria-hidden />
          )}
        </button>
      </span>
    </Tooltip>
  );
}
