// The frames of the work views: the page's column beside the detail panel's, and the list page
// with its heading.
import type { ReactNode } from "react";
import { ActionList, type ActionListRow } from "@/components/action_row/action_list";
import { PageInfoPopover, type PageInfoSection } from "@/components/action_row/page_info_popover";
import { ActionDetailPanel, DETAIL_COLUMN } from "@/components/detail_panel/action_detail_panel";
import { cn } from "@/lib/cn";
import type { Action } from "@/ipc";
import { useActionStore, useUiStore } from "@/stores";

// The frame of a work view: the page's own column, scrolling, and the detail panel in a column of
// its own at the right while it is open. With `panel="column"` that column stays on a large window
// while no action is open, saying what to do.
export function WorkViewFrame({
  panel = "open",
  className,
  children,
}: {
  panel?: "open" | "column";
  className?: string;
  children: ReactNode;
}) {
  const panelOpen = useUiStore((s) => s.detailPanelOpen);
  return (
    <div className="relative flex h-full">
      <div className={cn("min-w-0 flex-1 overflow-y-auto", className)}>{children}</div>
      {panelOpen ? (
        <div className={cn(DETAIL_COLUMN, "border-l border-stone-200")}>
          <ActionDetailPanel />
        </div>
      ) : (
        panel === "column" && (
          // In a small window the column shows only while an action is open.
          <div className={cn(DETAIL_COLUMN, "border-l border-stone-200 max-lg:hidden")}>
            <div className="flex h-full items-center justify-center bg-stone-50 text-sm text-stone-400">
              选择一项来查看详情
            </div>
          </div>
        )
      )}
    </div>
  );
}

export interface ListPageProps {
  icon: ReactNode;
  title: string;
  info?: readonly PageInfoSection[];
  subtitle: ReactNode;
  headerRight?: ReactNode;
  panel?: "open" | "column";
  children: ReactNode;
}

// A work view with a centred column under the page's heading.
export function ListPage({ icon, title, info, subtitle, headerRight, panel, children }: ListPageProps) {
  return (
    <WorkViewFrame panel={panel}>
      <div className="mx-auto max-w-3xl p-6">
        <header className="mb-5 flex items-start gap-3">
          <div className="min-w-0 flex-1">
            <div className="flex items-center gap-2">
              <h1 className="flex items-center gap-2 text-xl font-semibold text-stone-900">
                {icon}
                {title}
              </h1>
              {info && <PageInfoPopover sections={info} />}
            </div>
            <p className="mt-1 text-sm text-stone-500">{subtitle}</p>
          </div>
          {headerRight}
        </header>
        {children}
      </div>
    </WorkViewFrame>
  );
}

export function EmptyState({ icon, title, text }: { icon: ReactNode; title: string; text: string }) {
  return (
    <div className="flex flex-col items-center py-16 text-center">
      <div className="mb-4 flex size-14 items-center justify-center rounded-full bg-stone-100 text-stone-400">
        {icon}
      </div>
      <p className="font-medium text-stone-700">{title}</p>
      <p className="mt-1 text-sm text-stone-400">{text}</p>
    </div>
  );
}

// A section heading of a list page: icon, label and count, in the section's colour.
export function SectionHeading({
  icon,
  label,
  count,
  className,
}: {
  icon: ReactNode;
  label: string;
  count: number;
  className?: string;
}) {
  return (
    <h2 className={cn("mb-2 flex items-center gap-1.5 text-sm font-semibold", className)}>
      {icon}
      {label} ({count})
    </h2>
  );
}

// The rows of a work view: project names shown, the panel's action selected, a click opens the
// panel, a drop reorders (unless `keepOrder`).
export function PageActionList({
  actions,
  rows,
  showCompletedTime = false,
  keepOrder = false,
  "aria-label": ariaLabel,
}: {
  actions?: readonly Action[];
  // A grouped list instead of `actions`.
  rows?: readonly ActionListRow[];
  showCompletedTime?: boolean;
  keepOrder?: boolean;
  "aria-label"?: string;
}) {
  const reorderActions = useActionStore((s) => s.reorderActions);
  const selectedId = useUiStore((s) => s.detailActionId);
  const openDetailPanel = useUiStore((s) => s.openDetailPanel);
  return (
    <ActionList
      aria-label={ariaLabel}
      actions={actions}
      rows={rows}
      selectedId={selectedId}
      showProject
      showCompletedTime={showCompletedTime}
      onReorder={(a, b) => {
        if (!keepOrder) void reorderActions(a, b);
      }}
      onActionClick={openDetailPanel}
      onSubtaskClick={openDetailPanel}
    />
  );
}
