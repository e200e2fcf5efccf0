// The panel's title: click to edit, Enter or leaving saves, Escape restores; the AI can suggest a
// rewrite, shown in place until accepted or reverted.
import { useEffect, useState, type Ref, type RefObject } from "react";
import { toast } from "sonner";
import { type Action, aiOptimizeTitle } from "@/ipc";
import { nameToSave } from "@/lib/text_edits";
import { cn } from "@/lib/cn";
import { errorMessage } from "@/lib/error_text";
import { selectAiConfigured, useActionStore, useAiConfigStore, useProjectStore } from "@/stores";
import { AcceptRevert, AiButton, useAiSuggestion, useDraft, type PanelDrafts } from "./ai_suggestion";

export interface TitleSectionProps {
  action: Action;
  // Loads the AI settings before the first request if the panel has not done so yet.
  ensureAiConfig: () => Promise<void>;
  drafts: RefObject<PanelDrafts>;
  // The title while it is not being edited (what takes the focus when the panel opens).
  headingRef?: Ref<HTMLButtonElement>;
}

// Made afresh for each action by its host, so a waiting suggestion is forgotten on a switch.
export function TitleSection({ action, ensureAiConfig, drafts, headingRef }: TitleSectionProps) {
  const updateAction = useActionStore((s) => s.updateAction);
  const projectName = useProjectStore(
    (s) => s.projects.find((p) => p.id === action.project_id)?.name ?? null,
  );
  const aiConfigured = useAiConfigStore(selectAiConfigured);
  const [editing, setEditing] = useState(false);
  const [working, setWorking] = useState(action.title);
  const ai = useAiSuggestion(setWorking, "AI 优化标题失败: ");
  useDraft(drafts, "title", working);

  // A new stored title replaces the working one.
  useEffect(() => {
    if (action.title) setWorking(action.title);
  }, [action.title]);

  // A refused title is not left on show as if it were saved: the stored one comes back.
  const store = (title: string) =>
    updateAction(action.id, { title }).catch((e) => {
      setWorking(action.title);
      toast.error(`保存标题失败: ${errorMessage(e)}`);
    });

  const save = () => {
    const title = nameToSave(working, action.title);
    if (title !== null) void store(title);
    // A blank title is not kept: the stored one shows again.
    else if (!working.trim()) setWorking(action.title);
    setEditing(false);
  };

  const optimize = () =>
    ai.optimize(async () => {
      await ensureAiConfig();
      const title = working || action.title;
      return {
        sent: title,
        reply: await aiOptimizeTitle({
          title,
          notes: drafts.current.notes || action.notes || null,
          projectName,
        }),
      };
    });
  const accept = () => ai.accept((title) => void store(title));
  const previewing = ai.previewing;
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
                // Only the edit is cancelled: the panel around it stays open.
                e.preventDefault();
                setWorking(action.title);
                setEditing(false);
              }
            }}
            className="min-w-0 flex-1 rounded-md border border-amber-300 px-2 py-1 text-lg font-semibold text-stone-900 focus:ring-2 focus:ring-amber-200 focus:outline-none"
          />
        ) : (
          // The heading stays a heading; the button inside it starts the edit.
          <h2 className="min-w-0 flex-1 text-lg font-semibold text-stone-900">
            <button
              ref={headingRef}
              type="button"
              aria-label={`标题: ${working || action.title}`}
              onClick={() => setEditing(true)}
              className={cn(
                "w-full cursor-text rounded-md px-2 py-1 text-left break-words hover:bg-stone-50",
                "focus-visible:outline-2 focus-visible:outline-amber-400",
                previewing && "bg-green-50 ring-1 ring-green-300",
              )}
            >
              {working || action.title}
            </button>
          </h2>
        )}
        {!previewing && (
          <AiButton
            label="AI 优化标题"
            configured={aiConfigured}
            busy={ai.optimizing}
            disabled={ai.optimizing}
            onClick={() => void optimize()}
            className="mt-1 size-7"
          />
        )}
      </div>
      {previewing && <AcceptRevert className="px-2" onAccept={accept} onRevert={ai.revert} />}
    </div>
  );
}
