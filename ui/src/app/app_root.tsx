// The root of the page: the router with the route table, the update check and dialog, and the
// toast area.
import { useEffect } from "react";
import { BrowserRouter, Navigate, Route, Routes } from "react-router";
import { Toaster } from "sonner";
import { warmUpPageInfo } from "@/components/action_row";
import { useColorScheme, type ColorScheme } from "@/hooks/use_color_scheme";
import { AnalyticsEvent, recordAnalyticsEvent } from "@/ipc";
import { useActionStore, useUiStore } from "@/stores";
import { GlobalListeners } from "./global_listeners";
import { MainLayout } from "./main_layout";
import { NotFound } from "./not_found";
import { PAGE_ROUTES, preloadPages } from "./routes";
import { UpdateCheck } from "./update_check";

// Strict mode mounts twice in development; the start is still counted once per page load.
let launchRecorded = false;
let pagesPreloaded = false;

export function AppRoot() {
  const scheme = useColorScheme();
  useEffect(() => {
    if (launchRecorded) return;
    launchRecorded = true;
    recordAnalyticsEvent(AnalyticsEvent.APP_LAUNCHED);
  }, []);
  // Once the first page has what it draws: a popover opened unseen, then the other pages' code.
  const listsLoaded = useActionStore((s) => s.loaded);
  useEffect(() => {
    if (!listsLoaded || pagesPreloaded) return;
    pagesPreloaded = true;
    void preloadPages(undefined, warmUpPageInfo);
  }, [listsLoaded]);

  return (
    <BrowserRouter>
      <GlobalListeners />
      <UpdateCheck />
      <Routes>
        <Route path="/" element={<MainLayout />}>
          <Route index element={<Navigate to="/today" replace />} />
          {PAGE_ROUTES.map(({ path, Page }) => (
            <Route key={path} path={path} element={<Page />} />
          ))}
          <Route path="*" element={<NotFound />} />
        </Route>
      </Routes>
      <Toasts scheme={scheme} />
    </BrowserRouter>
  );
}

// Above a dialog's backdrop and below the dialog itself, so that a toast never covers a dialog's
// buttons; lifted over the detail panel's status bar while that shows.
function Toasts({ scheme }: { scheme: ColorScheme }) {
  const lift = useUiStore((s) => s.toastLift);
  return (
    <Toaster
      position="bottom-right"
      offset={{ bottom: lift + 24 }}
      style={{ zIndex: 45 }}
      theme={scheme}
      customAriaLabel="通知 (Alt+T)"
    />
  );
}
