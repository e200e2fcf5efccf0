// The route table: Today, the page every start shows, comes with the entry; every other page is
// its own chunk, loaded when its route is first shown or, once the first page is up, ahead of
// that (`preloadPages`), so that a first visit does not wait for its code.
//
// (Today's code waited for behind the start's long answers: drawn when it came, the page drew
// a long list in a render that React splits over many tasks, and whatever arrived in between
// made it draw everything again.)
import { lazy, type ComponentType } from "react";
import { afterNextPaint } from "@/lib/after_paint";
import TodayPage from "@/screens/today/today_page";

export interface PageRoute {
  path: string;
  Page: ComponentType;
  load: () => Promise<unknown>;
}

const route = (path: string, load: () => Promise<{ default: ComponentType }>): PageRoute => ({
  path,
  Page: lazy(load),
  load,
});

export const PAGE_ROUTES: readonly PageRoute[] = [
  { path: "today", Page: TodayPage, load: () => Promise.resolve() },
  route("inbox", () => import("@/screens/inbox/inbox_page")),
  route("waiting", () => import("@/screens/waiting/waiting_page")),
  route("blocked", () => import("@/screens/blocked/blocked_page")),
  route("done", () => import("@/screens/done/done_page")),
  route("reminder-logs", () => import("@/screens/reminder_logs/reminder_logs_page")),
  route("focus", () => import("@/screens/focus/focus_page")),
  route("projects", () => import("@/screens/projects/projects_page")),
  route("collections", () => import("@/screens/collections/collections_page")),
  route("people", () => import("@/screens/people/people_page")),
  route("ai", () => import("@/screens/ai/ai_assistant_page")),
  route("help", () => import("@/screens/help/help_page")),
  route("settings", () => import("@/screens/settings/settings_page")),
];

// Loads the code of every page, one page a task after the page has painted, the sidebar's
// order first (a failure is left to the route, which shows it when the page is visited); `first`
// runs before them.
export async function preloadPages(startAfterMs = 1000, first?: () => Promise<void>): Promise<void> {
  // The first page reads the rest of what it shows (the subtasks) first.
  await new Promise((resolve) => setTimeout(resolve, startAfterMs));
  await first?.().catch(() => {});
  for (const r of PAGE_ROUTES) {
    await afterNextPaint(200);
    await r.load().catch(() => {});
  }
}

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
