// A large editor for an action's notes, with a Markdown preview. Escape stays inside it: the
// detail panel behind it does not close.
import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import { Markdown } from "@/components/markdown";
import { Button } from "@/components/ui/button";
import { SHORTCUTS, keyHint, matchesShortcut } from "@/lib/shortcuts";

export interface NotesEditorDialogProps {
  open: boolean;
  value: string;
  onSave: (text: string) => void;
  onCancel: () => void;
  onLinkError?: () => void;
}

type Tab = "edit" | "preview";

export function NotesEditorDialog({ open, value, onSave, onCancel, onLinkError }: NotesEditorDialogProps) {
  const [text, setText] = useState(value);
  const [tab, setTab] = useState<Tab>("edit");
  const area = useRef<HTMLTextAreaElement>(null);

  useEffect(() => {
    if (!open) return;
    setText(value);
    setTab("edit");
    const frame = requestAnimationFrame(() => {
      const el = area.current;
      if (!el) return;
      el.focus();
      el.setSelectionRange(el.value.length, el.value.length);
    });
    return () => cancelAnimationFrame(frame);
    // Reset only when the dialog opens, not while the user types.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);

  // Escape cancels the editor and goes no further: taken on the way down, before the panel's
  // document-wide listener could see it.
  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      e.preventDefault();
      e.stopPropagation();
      onCancel();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [open, onCancel]);

  if (!open) return null;

  const tabButton = (t: Tab, label: string) => (
    <Button
      variant="segment"
      size="compact"
      selected={tab === t}
      role="tab"
      aria-selected={tab === t}
      onClick={() => setTab(t)}
      className="px-3"
    >
      {label}
    </Button>
  );

  return createPortal(
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onCancel();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label="编辑备注"
        className="flex max-h-[80vh] w-full max-w-[700px] flex-col rounded-xl bg-white shadow-2xl"
      >
        <header className="flex items-center gap-2 border-b border-stone-100 px-4 py-2">
          <div role="tablist" className="flex gap-1">
            {tabButton("edit", "编辑")}
            {tabButton("preview", "预览")}
          </div>
          <span className="flex-1 text-xs text-stone-400">支持 Markdown 语法</span>
          <Button variant="subtle" size="icon-sm" aria-label="关闭" onClick={onCancel}>
            <X className="size-4" aria-hidden />
          </Button>
        </header>
        <div className="min-h-0 flex-1 overflow-y-auto p-4">
          {tab === "edit" ? (
            <textarea
              ref={area}
              aria-label="备注内容"
              value={text}
              onChange={(e) => setText(e.target.value)}
              onKeyDown={(e) => {
                if (matchesShortcut(e, SHORTCUTS.saveNotes)) {
                  e.preventDefault();
                  onSave(text);
                }
              }}
              placeholder="输入备注内容，支持 Markdown 语法..."
              className="min-h-[300px] w-full resize-y rounded-md border border-stone-200 p-3 font-mono text-sm text-stone-800 focus:border-amber-400 focus:ring-2 focus:ring-amber-200 focus:outline-none"
            />
          ) : text ? (
            <Markdown onLinkError={onLinkError}>{text}</Markdown>
          ) : (
            <p className="text-sm text-stone-400">暂无内容</p>
          )}
        </div>
        <footer className="flex items-center gap-2 border-t border-stone-100 px-4 py-2">
          <span className="flex-1 text-xs text-stone-400">{keyHint("saveNotes")} 保存 · Esc 取消</span>
          <Button size="sm" variant="secondary" onClick={onCancel}>
            取消
          </Button>
          <Button size="sm" variant="primary" onClick={() => onSave(text)}>
            保存
          </Button>
        </footer>
      </div>
    </div>,
    document.body,
  );
}
