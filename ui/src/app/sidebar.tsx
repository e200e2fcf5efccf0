// The navigation column: brand, pomodoro button, quick capture and the page links with badges.
import { NavLink } from "react-router";
import { useShallow } from "zustand/react/shallow";
import { Flame, Plus } from "lucide-react";
import { Badge, Button } from "@/components/ui";
import { cn } from "@/lib/cn";
import { keyHint } from "@/lib/shortcuts";
import { useActionStore, useUiStore } from "@/stores";
import { FOOTER_NAV, MAIN_NAV, type NavEntry } from "./nav";
import { RunningPomodoroButton } from "./running_pomodoro_button";
import { sidebarCounts, type SidebarCounts } from "./sidebar_counts";

function NavItem({ entry, counts }: { entry: NavEntry; counts: SidebarCounts }) {
  const count = entry.badge ? counts[entry.badge] : 0;
  const Icon = entry.icon;
  return (
    <li>
      <NavLink
        to={entry.path}
        className={({ isActive }) =>
          cn(
            "flex items-center gap-2.5 rounded-md px-3 py-1.5 text-sm transition-colors",
            isActive
              ? "bg-amber-100 font-medium text-amber-800"
              : "text-stone-600 hover:bg-stone-100 hover:text-stone-900",
          )
        }
      >
        <Icon className="size-4 shrink-0" aria-hidden />
        <span className="flex-1 truncate">{entry.label}</span>
        {count > 0 && <Badge tone={entry.badgeTone}>{count}</Badge>}
      </NavLink>
    </li>
  );
}

export function Sidebar() {
  const setQuickCaptureOpen = useUiStore((s) => s.setQuickCaptureOpen);
  // Drawn again only when a count changes, not on every change of the actions (a row marked done
  // leaves them as they were).
  const counts = useActionStore(useShallow((s) => sidebarCounts(s.actions)));

  return (
    <aside
      aria-label="侧边栏"
      className="flex h-full w-56 shrink-0 flex-col border-r border-stone-200 bg-stone-50"
    >
      <div className="flex items-center gap-2 px-5 pt-5 pb-4">
        <Flame className="size-5 text-amber-500" aria-hidden />
        <span className="text-lg font-semibold tracking-tight text-stone-800">Kelmora</span>
      </div>
      <RunningPomodoroButton />
      <Button
        variant="card"
        size="block"
        onClick={() => setQuickCaptureOpen(true)}
        className="mx-3 mb-3 flex shadow-sm"
      >
        <Plus className="size-4 text-amber-500" aria-hidden />
        <span className="flex-1 text-left">快速记录</span>
        <kbd className="font-sans text-xs text-stone-400">{keyHint("openQuickCapture")}</kbd>
      </Button>
      <nav aria-label="主导航" className="flex min-h-0 flex-1 flex-col overflow-y-auto px-2">
        <ul className="flex flex-col gap-0.5">
          {MAIN_NAV.map((e) => (
            <NavItem key={e.path} entry={e} counts={counts} />
          ))}
        </ul>
        <ul className="mt-auto flex flex-col gap-0.5 border-t border-stone-200 pt-2 pb-3">
          {FOOTER_NAV.map((e) => (
            <NavItem key={e.path} entry={e} counts={counts} />
          ))}
        </ul>
      </nav>
    </aside>
  );
}
