// The quick-capture dialog, reachable from every page: dump mode (free text parsed by the AI),
// single mode (one line) and the expanded form. Every opening starts in dump mode.
import { useEffect, useState, type ReactNode } from "react";
import { X } from "lucide-react";
import { Dialog as D } from "radix-ui";
import { Segmented } from "@/components/ui/segmented";
import { OWN_PASTE_ATTR } from "@/hooks/use_image_paste";
import { cn } from "@/lib/cn";
import { keyHint } from "@/lib/shortcuts";
import { DumpCapture } from "./dump_capture";
import { ExpandedCaptureForm } from "./expanded_capture_form";
import { QuickAddInput } from "./quick_add_input";

type Mode = "dump" | "single" | "expanded";

const MODES = [
  { value: "dump", label: "倾倒" },
  { value: "single", label: "单条" },
] as const;

export interface QuickCaptureDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

export function QuickCaptureDialog({ open, onOpenChange }: QuickCaptureDialogProps) {
  const [mode, setMode] = useState<Mode>("dump");
  const [carried, setCarried] = useState("");

  // However the dialog was closed (Escape, outside, the button, a capture), it opens afresh.
  useEffect(() => {
    if (!open) {
      setMode("dump");
      setCarried("");
    }
  }, [open]);

  const close = () => onOpenChange(false);
  const expand = (text: string) => {
    setCarried(text);
    setMode("expanded");
  };

  return (
    <D.Root open={open} onOpenChange={onOpenChange}>
      <D.Portal>
        <D.Overlay className="fixed inset-0 z-40 bg-black/40" />
        {/* A paste inside the dialog is the dialog's, never the notes images' of an open panel. */}
        <D.Content
          {...{ [OWN_PASTE_ATTR]: "" }}
          className={cn(
            "fixed top-[8vh] left-1/2 z-50 flex max-h-[84vh] w-[calc(100vw-2rem)] max-w-[512px] -translate-x-1/2 flex-col",
            "rounded-xl bg-white text-stone-800 shadow-2xl focus:outline-none",
          )}
        >
          <div className="flex items-center gap-3 border-b border-stone-100 px-4 py-3">
            <D.Title className="text-base font-semibold">快速记录</D.Title>
            <D.Description className="sr-only">Quickly capture thoughts or tasks</D.Description>
            {mode !== "expanded" && (
              <Segmented label="记录方式" options={MODES} value={mode} onChoose={setMode} />
            )}
            <span className="flex-1" />
            <D.Close
              aria-label="Close"
              className="inline-flex size-7 items-center justify-center rounded-md text-stone-400 hover:bg-stone-100 hover:text-stone-700"
            >
              <X className="size-4" aria-hidden />
            </D.Close>
          </div>
          {/* A column, so that the dump's list of rows can give up height and its save button stays
              in view in a low window. */}
          <div className="flex min-h-0 flex-1 flex-col overflow-y-auto p-4">
            {mode === "dump" && <DumpCapture onSuccess={close} />}
            {mode === "single" && (
              <QuickAddInput
                autoFocus
                placeholder="你在想什么？按 Enter 记录..."
                showExpandButton
                onExpand={expand}
                showQuickSelectors
                onSuccess={close}
              />
            )}
            {mode === "expanded" && (
              <ExpandedCaptureForm
                initialTitle={carried}
                onSuccess={close}
                onCollapse={() => setMode("single")}
              />
            )}
          </div>
          <Hints mode={mode} />
        </D.Content>
      </D.Portal>
    </D.Root>
  );
}

function Key({ children }: { children: ReactNode }) {
  return (
    <kbd className="rounded border border-stone-200 bg-stone-50 px-1 font-sans text-[11px] text-stone-500">
      {children}
    </kbd>
  );
}

function Hints({ mode }: { mode: Mode }) {
  return (
    <p className="flex flex-wrap items-center gap-1 border-t border-stone-100 px-4 py-2 text-xs text-stone-400">
      {mode === "dump" && (
        <>
          <Key>{keyHint("parseDump")}</Key> 解析，<Key>{keyHint("saveDump")}</Key> 保存，<Key>Esc</Key> 关闭
        </>
      )}
      {mode === "single" && (
        <>
          按 <Key>Enter</Key> 保存，<Key>{keyHint("expandCapture")}</Key> 展开，<Key>Esc</Key> 关闭
        </>
      )}
      {mode === "expanded" && (
        <>
          按 <Key>{keyHint("submitForm")}</Key> 保存，<Key>Esc</Key> 关闭
        </>
      )}
    </p>
  );
}
