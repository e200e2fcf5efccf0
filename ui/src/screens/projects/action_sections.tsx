// A project's actions (or those without project) in sections by status, each folding.
import { ActionList } from "@/components/action_row";
import { Disclosure } from "@/components/ui";
import type { Action, ActionStatus } from "@/ipc";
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
        return (
          <section key={s.status}>
            <Disclosure
              variant="section"
              open={isOpen}
              onClick={() => onToggle(s.status)}
              className={s.color}
            >
              {s.label}
              <span className="font-normal">({s.actions.length})</span>
            </Disclosure>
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
