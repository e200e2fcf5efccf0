// The panel's title: click to edit, Enter or leaving saves, Escape restores; the AI can suggest a
// rewrite, shown in place until accepted or reverted.
import { useEffect, useState } from "react";
import { Sparkles } from "lucide-react";
import { toast } from "sonner";
import { Button } from "@/components/ui/button";
import { Tooltip } from "@/components/ui/tooltip";
import { type Action, aiOptimizeTitle } from "@/ipc";
import { titleToSave } from "@/lib/action_labels";
import { cn } from "@/lib/cn";
import { errorMessage } from "@/lib/error_text";
import { selectAiConfigured, useActionStore, useAiConfigStore, useProjectStore } from "@/stores";

export interface TitleSectionProps {
  action: Action;
  // Loads the AI settings before the first request if the panel has not done so yet.
  ensureAiConfig: () => Promise<void>;
}

// Keyed by the action's id by its host, so a waiting suggestion is forgotten on a switch.
export function TitleSection({ action, ensureAiConfig }: TitleSectionProps) {
  const updateAction = useActionStore((s) => s.updateAction);
  const projectName = useProjectStore(
    (s) => s.projects.find((p) => p.id === action.project_id)?.name ?? null,
  );
  const aiConfigured = useAiConfigStore(selectAiConfigured);
  const [editing, setEditing] = useState(false);
  const [working, setWorking] = useState(action.title);
  const [suggestion, setSuggestion] = useState<string | null>(null);
  const [before, setBefore] = useState<string | null>(null);
  const [optimizing, setOptimizing] = useState(false);

  // A new stored title replaces the working one.
  useEffect(() => {
    if (action.title) setWorking(action.title);
  }, [action.title]);

  const save = () => {
    const title = titleToSave(working, action.title);
    if (title !== null) updateAction(action.id, { title }).catch(() => {});
    // A blank title is not kept: the stored one shows again.
    else if (!working.trim()) setWorking(action.title);
    setEditing(false);
  };

  const optimize = async () => {
    if (optimizing) return;
    setOptimizing(true);
    try {
      await ensureAiConfig();
      const title = working || action.title;
      const reply = await aiOptimizeTitle({ title, notes: action.notes || null, projectName });
      setBefore(title);
      setSuggestion(reply);
      setWorking(reply);
    } catch (e) {
      toast.error(`AI 优化标题失败: ${errorMessage(e)}`);
    } finally {
      setOptimizing(false);
    }
  };

  const accept = () => {
    if (suggestion !== null) updateAction(action.id, { title: suggestion }).catch(() => {});
    setSuggestion(null);
    setBefore(null);
  };
  const revert = () => {
    if (before !== null) setWorking(before);
    setSuggestion(null);
    setBefore(null);
  };

  const previewing = suggestion !== null;
  return (
    <div className="space-y-2">
      <div className="flex items-start gap-2">
        {editing ? (
          <input
            autoFocus
            aria-label="标题"
            value={working}
            onChange={(e) => setWorking(e.target.value)}
            onBlur={save}
            onKeyDown={(e) => {
              if (e.key === "Enter") {
                e.preventDefault();
                save();
              } else if (e.key === "Escape") {
                setWorking(action.title);
                setEditing(false);
              }
            }}
            className="min-w-0 flex-1 rounded-md border border-amber-300 px-2 py-1 text-lg font-semibold text-stone-900 focus:ring-2 focus:ring-amber-200 focus:outline-none"
          />
        ) : (
          <h2
            role="button"
            tabIndex={0}
            aria-label={`标题: ${working || action.title}`}
            onClick={() => setEditing(true)}
            onKeyDown={(e) => e.key === "Enter" && setEditing(true)}
            className={cn(
              "min-w-0 flex-1 cursor-text rounded-md px-2 py-1 text-lg font-semibold break-words text-stone-900 hover:bg-stone-50",
              previewing && "bg-green-50 ring-1 ring-green-300",
            )}
          >
            {working || action.title}
          </h2>
        )}
        {!previewing && (
          <Tooltip content={aiConfigured ? "AI 优化标题" : "请先在设置中配置 AI"}>
            <span tabIndex={aiConfigured ? -1 : 0} className="mt-1 inline-flex">
              <button
                type="button"
                aria-label="AI 优化标题"
                disabled={!aiConfigured || optimizing}
                onClick={() => void optimize()}
                className="inline-flex size-7 items-center justify-center rounded-md text-amber-500 hover:bg-amber-50 disabled:cursor-not-allowed disabled:text-stone-300"
              >
                <Sparkles className={cn("size-4", optimizing && "animate-pulse")} aria-hidden />
              </button>
            </span>
          </Tooltip>
        )}
      </div>
      {previewing && (
        <div className="flex gap-2 px-2">
          <Button size="sm" variant="primary" onClick={accept}>
            接受
          </Button>
          <Button size="sm" variant="secondary" onClick={revert}>
            还原
          </Button>
        </div>
      )}
    </div>
  );
}
