// The route table: every page is its own chunk, loaded when its route is first shown.
import { lazy, type ComponentType, type LazyExoticComponent } from "react";

export interface PageRoute {
  path: string;
  Page: LazyExoticComponent<ComponentType>;
}

export const PAGE_ROUTES: readonly PageRoute[] = [
  { path: "today", Page: lazy(() => import("@/screens/today/today_page")) },
  { path: "inbox", Page: lazy(() => import("@/screens/inbox/inbox_page")) },
  { path: "waiting", Page: lazy(() => import("@/screens/waiting/waiting_page")) },
  { path: "blocked", Page: lazy(() => import("@/screens/blocked/blocked_page")) },
  { path: "done", Page: lazy(() => import("@/screens/done/done_page")) },
  {
    path: "reminder-logs",
    Page: lazy(() => import("@/screens/reminder_logs/reminder_logs_page")),
  },
  { path: "focus", Page: lazy(() => import("@/screens/focus/focus_page")) },
  { path: "projects", Page: lazy(() => import("@/screens/projects/projects_page")) },
  { path: "collections", Page: lazy(() => import("@/screens/collections/collections_page")) },
  { path: "people", Page: lazy(() => import("@/screens/people/people_page")) },
  { path: "ai", Page: lazy(() => import("@/screens/ai/ai_assistant_page")) },
  { path: "help", Page: lazy(() => import("@/screens/help/help_page")) },
  { path: "settings", Page: lazy(() => import("@/screens/settings/settings_page")) },
];

// The pages that show the detail panel beside what they list; the others have no place for it.
export const PANEL_PAGES: ReadonlySet<string> = new Set([
  "today",
  "inbox",
  "waiting",
  "blocked",
  "done",
  "reminder-logs",
  "focus",
  "projects",
  "people",
]);

// Whether the page at `pathname` shows the detail panel.
export const showsPanel = (pathname: string): boolean => PANEL_PAGES.has(pathname.replace(/^\/+|\/+$/g, ""));
