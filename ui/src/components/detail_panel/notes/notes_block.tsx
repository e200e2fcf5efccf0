// An action's notes: rendered Markdown (a click opens the large editor), an AI rewrite shown in
// place until accepted or reverted, and the notes images.
import { useCallback, useEffect, useId, useState, type RefObject } from "react";
import { Maximize2 } from "lucide-react";
import { toast } from "sonner";
import { Markdown } from "@/components/markdown";
import { Tooltip } from "@/components/ui/tooltip";
import { aiOptimizeNotes, type Action } from "@/ipc";
import { cn } from "@/lib/cn";
import { selectAiConfigured, useActionStore, useAiConfigStore, useProjectStore } from "@/stores";
import { AcceptRevert, AiButton, useAiSuggestion, useDraft, type PanelDrafts } from "../ai_suggestion";
import { NotesEditorDialog } from "./notes_editor_dialog";
import { NotesImages } from "./notes_images";
import { Button } from "@/components/ui/button";

export interface NotesBlockProps {
  action: Action;
  ensureAiConfig: () => Promise<void>;
  drafts: RefObject<PanelDrafts>;
}

const linkError = () => toast.error("无法打开链接");

// Made afresh for each action by its host, so a waiting suggestion is forgotten on a switch.
export function NotesBlock({ action, ensureAiConfig, drafts }: NotesBlockProps) {
  const updateAction = useActionStore((s) => s.updateAction);
  const projectName = useProjectStore(
    (s) => s.projects.find((p) => p.id === action.project_id)?.name ?? null,
  );
  const aiConfigured = useAiConfigStore(selectAiConfigured);
  const [working, setWorking] = useState(action.notes ?? "");
  const [editorOpen, setEditorOpen] = useState(false);
  const ai = useAiSuggestion(setWorking, "AI 优化备注失败: ");
  useDraft(drafts, "notes", working);

  useEffect(() => setWorking(action.notes ?? ""), [action.notes]);

  const save = useCallback(
    (text: string) => {
      setWorking(text);
      setEditorOpen(false);
      const trimmed = text.trim();
      if (trimmed !== (action.notes ?? "")) updateAction(action.id, { notes: trimmed }).catch(() => {});
    },
    [action.id, action.notes, updateAction],
  );
  const cancel = useCallback(() => setEditorOpen(false), []);

  const optimize = () =>
    ai.optimize(async () => {
      await ensureAiConfig();
      const notes = working || action.notes || "";
      const title = drafts.current.title || action.title;
      return { sent: notes, reply: await aiOptimizeNotes({ title, notes, projectName }) };
    });
  const accept = () => ai.accept((notes) => updateAction(action.id, { notes }).catch(() => {}));
  const previewing = ai.previewing;
  const labelId = useId();

  return (
    <div className="mb-3 border-b border-stone-100 pb-3">
      <div className="mb-1 flex items-center gap-1">
        <span id={labelId} className="flex-1 text-xs font-medium text-stone-500">
          备注
        </span>
        {!previewing && (
          <AiButton
            label="AI 优化备注"
            configured={aiConfigured}
            busy={ai.optimizing}
            disabled={ai.optimizing}
            onClick={() => void optimize()}
          />
        )}
        <Tooltip content="全屏编辑备注">
          <Button
            variant="subtle"
            size="icon-xs"
            aria-label="全屏编辑备注"
            onClick={() => setEditorOpen(true)}
          >
            <Maximize2 className="size-3.5" aria-hidden />
          </Button>
        </Tooltip>
      </div>
      {/* Not a button: the notes are read as they stand, and their links are links of their
          own. A click or Enter opens the editor (as the button above does); the focus lets the
          keyboard scroll long notes. */}
      <div
        role="group"
        tabIndex={0}
        aria-labelledby={labelId}
        onClick={() => setEditorOpen(true)}
        onKeyDown={(e) => e.key === "Enter" && e.target === e.currentTarget && setEditorOpen(true)}
        className={cn(
          "max-h-[200px] cursor-text overflow-y-auto rounded-md px-2 py-1.5 hover:bg-stone-50",
          previewing && "bg-green-50 ring-1 ring-green-300",
        )}
      >
        {working ? (
          <Markdown onLinkError={linkError}>{working}</Markdown>
        ) : (
          <p className="text-sm text-stone-400">点击添加备注...</p>
        )}
      </div>
      {previewing && <AcceptRevert className="mt-2" onAccept={accept} onRevert={ai.revert} />}
      <NotesImages actionId={action.id} />
      <NotesEditorDialog
        open={editorOpen}
        value={working}
        onSave={save}
        onCancel={cancel}
        onLinkError={linkError}
      />
    </div>
  );
}
