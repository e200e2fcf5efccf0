// An AI rewrite shown in place of a text until the user accepts or reverts it, and the spark
// button that asks for one (its tooltip says what is missing when the AI is not set up).
import { useEffect, useState, type RefObject } from "react";
import { Loader2, Sparkles } from "lucide-react";
import { toast } from "sonner";
import { Button } from "@/components/ui/button";
import { Tooltip } from "@/components/ui/tooltip";
import { cn } from "@/lib/cn";
import { errorMessage } from "@/lib/error_text";

// The panel's working title and notes, each kept current by its own section, so that an AI
// request of one section carries the other's working value (a waiting suggestion included).
export interface PanelDrafts {
  title: string;
  notes: string;
}

export function useDraft(drafts: RefObject<PanelDrafts>, field: keyof PanelDrafts, working: string) {
  useEffect(() => {
    drafts.current[field] = working;
  }, [drafts, field, working]);
}

export function useAiSuggestion(setWorking: (text: string) => void, failurePrefix: string) {
  const [suggestion, setSuggestion] = useState<string | null>(null);
  const [before, setBefore] = useState<string | null>(null);
  const [optimizing, setOptimizing] = useState(false);

  // `ask` resolves with the text it sent and the reply; the reply becomes the working text.
  const optimize = async (ask: () => Promise<{ sent: string; reply: string }>) => {
    if (optimizing) return;
    setOptimizing(true);
    try {
      const { sent, reply } = await ask();
      setBefore(sent);
      setSuggestion(reply);
      setWorking(reply);
    } catch (e) {
      toast.error(failurePrefix + errorMessage(e));
    } finally {
      setOptimizing(false);
    }
  };
  const forget = () => {
    setSuggestion(null);
    setBefore(null);
  };
  const accept = (store: (text: string) => void) => {
    if (suggestion !== null) store(suggestion);
    forget();
  };
  const revert = () => {
    if (before !== null) setWorking(before);
    forget();
  };
  return { previewing: suggestion !== null, optimizing, optimize, accept, revert };
}

export function AcceptRevert({
  onAccept,
  onRevert,
  className,
}: {
  onAccept: () => void;
  onRevert: () => void;
  className?: string;
}) {
  return (
    <div className={cn("flex gap-2", className)}>
      <Button size="sm" variant="primary" onClick={onAccept}>
        接受
      </Button>
      <Button size="sm" variant="secondary" onClick={onRevert}>
        还原
      </Button>
    </div>
  );
}

export interface AiButtonProps {
  label: string;
  configured: boolean;
  busy: boolean;
  disabled?: boolean;
  onClick: () => void;
  className?: string;
}

export function AiButton({ label, configured, busy, disabled = false, onClick, className }: AiButtonProps) {
  return (
    <Tooltip content={configured ? label : "请先在设置中配置 AI"}>
      <span tabIndex={configured ? -1 : 0} className="inline-flex">
        <Button
          variant="warm"
          size="icon-xs"
          aria-label={label}
          disabled={!configured || disabled}
          onClick={onClick}
          className={className}
        >
          {busy ? (
            <Loader2 className="size-3.5 animate-spin" aria-hidden />
          ) : (
            <Sparkles className="size-3.5" aria-hidden />
          )}
        </Button>
      </span>
    </Tooltip>
  );
}
