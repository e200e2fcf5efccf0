// Completed actions, most recent first, in foldable sections by the period of completion.
import { useMemo, useState } from "react";
import { ChevronDown, ChevronRight, CircleCheck } from "lucide-react";
import { ActionsEmptyState } from "@/components/actions_unread";
import { ListPage, PageActionList } from "@/components/list_page";
import type { Action } from "@/ipc";
import { groupDoneByPeriod, type DoneGroup } from "@/lib/done_periods";
import { selectDoneActions, useActionStore } from "@/stores";

const INFO = [
  { label: "作用", text: "查看所有已完成的任务，回顾工作成果" },
  { label: "逻辑", text: "按完成时间分组：今天、昨天、本周、本月、更早，最近完成的排在前面" },
  { label: "操作", text: "点击任务查看详情，可重新打开已完成的任务" },
];

export default function DonePage() {
  const done = useActionStore(selectDoneActions);
  const groups = useMemo(() => groupDoneByPeriod(done), [done]);
  return (
    <ListPage
      icon={<CircleCheck className="size-5 text-green-600" aria-hidden />}
      title="已完成"
      info={INFO}
      subtitle={`共 ${done.length} 项已完成`}
    >
      {done.length === 0 ? (
        <ActionsEmptyState
          icon={<CircleCheck className="size-6" aria-hidden />}
          title="还没有已完成的任务"
          text="当任务被标记为完成时，会出现在这里"
        />
      ) : (
        <div className="space-y-4">
          {groups.map((g) => (
            <DoneGroupSection key={g.key} group={g} />
          ))}
        </div>
      )}
    </ListPage>
  );
}

function DoneGroupSection({ group }: { group: DoneGroup<Action> }) {
  const [folded, setFolded] = useState(false);
  return (
    <section aria-label={group.label}>
      <button
        type="button"
        aria-expanded={!folded}
        onClick={() => setFolded((f) => !f)}
        className="mb-2 flex w-full items-center gap-1.5 rounded-md py-1 text-left text-sm font-semibold text-green-700 hover:bg-green-50"
      >
        {folded ? (
          <ChevronRight className="size-4" aria-hidden />
        ) : (
          <ChevronDown className="size-4" aria-hidden />
        )}
        {group.label} ({group.actions.length})
      </button>
      {!folded && (
        <div className="pl-5">
          {/* Rows can be dragged, but the done list keeps its order by completion. */}
          <PageActionList actions={group.actions} showCompletedTime keepOrder />
        </div>
      )}
    </section>
  );
}
