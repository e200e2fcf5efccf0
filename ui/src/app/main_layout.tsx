// The layout of every page: the sidebar, then the page area with the child route.
import { Suspense, useEffect } from "react";
import { Outlet } from "react-router";
import { useActionStore, useProjectStore } from "@/stores";
import { Sidebar } from "./sidebar";

export function MainLayout() {
  const fetchActions = useActionStore((s) => s.fetchActions);
  const fetchProjects = useProjectStore((s) => s.fetchProjects);

  // Once per mount; failures stay in the stores' error fields.
  useEffect(() => {
    void fetchActions();
    void fetchProjects();
  }, [fetchActions, fetchProjects]);

  return (
    <div className="flex h-screen w-full overflow-hidden bg-white text-stone-800">
      <Sidebar />
      <main className="min-w-0 flex-1 overflow-y-auto">
        <Suspense fallback={null}>
          <Outlet />
        </Suspense>
      </main>
    </div>
  );
}
