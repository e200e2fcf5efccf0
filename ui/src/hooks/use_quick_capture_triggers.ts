// Opens the quick-capture dialog from anywhere: Cmd/Ctrl+N (also inside a text field), and the
// tray's quick-capture entry ("open-quick-capture"); Escape closes it, unless a menu, picker or
// editor inside it took that Escape first.
import { useEffect } from "react";
import { onBackendEvent } from "@/ipc";
import { quickCaptureKeyAction } from "@/lib/shortcuts";
import { useUiStore } from "@/stores";

export function useQuickCaptureTriggers(): void {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const ui = useUiStore.getState();
      const what = quickCaptureKeyAction(e, ui.quickCaptureOpen);
      if (what === "open") {
        e.preventDefault();
        ui.setQuickCaptureOpen(true);
      } else if (what === "close") {
        ui.setQuickCaptureOpen(false);
      }
    };
    window.addEventListener("keydown", onKey);
    const sub = onBackendEvent("open-quick-capture", () =>
      useUiStore.getState().setQuickCaptureOpen(true),
    ).catch(() => () => {});
    return () => {
      window.removeEventListener("keydown", onKey);
      void sub.then((unlisten) => unlisten());
    };
  }, []);
}
