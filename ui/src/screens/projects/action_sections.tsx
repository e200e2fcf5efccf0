// A project's actions (or those without project) in sections by status, each folding.
import { ChevronDown, ChevronRight } from "lucide-react";
import { ActionList } from "@/components/action_row";
import type { Action, ActionStatus } from "@/ipc";
import { cn } from "@/lib/cn";
import { useActionStore, useUiStore } from "@/stores";
import { actionSections } from "./project_lists";

export function ActionSections({
  actions,
  open,
  onToggle,
}: {
  actions: readonly Action[];
  open: ReadonlySet<ActionStatus>;
  onToggle: (status: ActionStatus) => void;
}) {
  const reorderActions = useActionStore((s) => s.reorderActions);
  const selectedId = useUiStore((s) => s.detailActionId);
  const openDetailPanel = useUiStore((s) => s.openDetailPanel);
  return (
    <div className="space-y-3">
      {actionSections(actions).map((s) => {
        const isOpen = open.has(s.status);
        const Chevron = isOpen ? ChevronDown : ChevronRight;
        return (
          <section key={s.status}>
            <button
              type="button"
              aria-expanded={isOpen}
              onClick={() => onToggle(s.status)}
              className={cn("flex w-full items-center gap-1 py-1 text-sm font-medium", s.color)}
            >
              <Chevron className="size-4" aria-hidden />
              {s.label}
              <span className="font-normal">({s.actions.length})</span>
            </button>
            {isOpen && (
              <ActionList
                aria-label={s.label}
                actions={s.actions}
                selectedId={selectedId}
                onReorder={(a, b) => void reorderActions(a, b)}
                onActionClick={openDetailPanel}
                onSubtaskClick={openDetailPanel}
              />
            )}
          </section>
        );
      })}
    </div>
  );
}
