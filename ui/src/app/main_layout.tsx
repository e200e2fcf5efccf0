// The layout of every page: a link past the sidebar (the first stop of the Tab key, shown only
// while it has the focus), the sidebar, then the page area with the child route, and the
// quick-capture dialog with its triggers.
import { Suspense, lazy, useEffect } from "react";
import { Outlet } from "react-router";
import { useQuickCaptureTriggers } from "@/hooks/use_quick_capture_triggers";
import { useActionStore, useCollectionStore, useProjectStore, useUiStore } from "@/stores";
import { Sidebar } from "./sidebar";

// Loaded when it is first opened, so the entry chunk stays small: by its own file, as the
// folder's face is in the entry chunk.
const QuickCaptureDialog = lazy(() =>
  import("@/components/quick_capture/quick_capture_dialog").then((m) => ({ default: m.QuickCaptureDialog })),
);

export function MainLayout() {
  const fetchActions = useActionStore((s) => s.fetchActions);
  const fetchProjects = useProjectStore((s) => s.fetchProjects);
  const fetchCollections = useCollectionStore((s) => s.fetchCollections);
  const quickCaptureOpen = useUiStore((s) => s.quickCaptureOpen);
  const setQuickCaptureOpen = useUiStore((s) => s.setQuickCaptureOpen);
  useQuickCaptureTriggers();

  // Once per mount; failures stay in the stores' error fields. The commands are answered in the
  // order asked: first the projects and collections that Today groups its rows by (short
  // answers, in before the rows are grouped), then the actions; the subtasks follow once those
  // rows are drawn.
  useEffect(() => {
    void fetchProjects();
    void fetchCollections();
    void fetchActions();
  }, [fetchActions, fetchProjects, fetchCollections]);

  return (
    <div className="flex h-screen w-full overflow-hidden bg-white text-stone-800">
      <a
        href="#main-content"
        onClick={(e) => {
          // The page's address stays as it is: the router owns it.
          e.preventDefault();
          document.getElementById("main-content")?.focus();
        }}
        className="sr-only rounded-md bg-white text-sm text-stone-800 shadow focus:not-sr-only focus:absolute focus:top-2 focus:left-2 focus:z-50 focus:px-3 focus:py-2 focus:outline-2 focus:outline-amber-500"
      >
        跳到主要内容
      </a>
      <Sidebar />
      <main id="main-content" tabIndex={-1} className="min-w-0 flex-1 overflow-y-auto outline-none">
        <Suspense fallback={null}>
          <Outlet />
        </Suspense>
      </main>
      {quickCaptureOpen && (
        <Suspense fallback={null}>
          <QuickCaptureDialog open={quickCaptureOpen} onOpenChange={setQuickCaptureOpen} />
        </Suspense>
      )}
    </div>
  );
}
