// Completed actions, most recent first, in foldable sections by the period of completion, all in
// one windowed list.
import { useMemo } from "react";
import { CircleCheck } from "lucide-react";
import { actionGroupFrame, actionRows, type ActionListRow } from "@/components/action_row";
import { ActionsEmptyState } from "@/components/actions_unread";
import { groupedRows, useFoldedGroups } from "@/components/grouped_rows";
import { ListPage, PageActionList } from "@/components/list_page";
import { Disclosure } from "@/components/ui";
import { cn } from "@/lib/cn";
import { groupDoneByPeriod } from "@/lib/done_periods";
import { selectDoneActions, useActionStore, useDayStore } from "@/stores";

const INFO = [
  { label: "作用", text: "查看所有已完成的任务，回顾工作成果" },
  { label: "逻辑", text: "按完成时间分组：今天、昨天、本周、本月、更早，最近完成的排在前面" },
  { label: "操作", text: "点击任务查看详情，可重新打开已完成的任务" },
];

export default function DonePage() {
  const done = useActionStore(selectDoneActions);
  // The periods follow the day while the page stays open (today's turn into yesterday's).
  const utcDay = useDayStore((s) => s.utc);
  const localDay = useDayStore((s) => s.local);
  // The periods are taken from the clock: the days name when to take them again.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const groups = useMemo(() => groupDoneByPeriod(done), [done, utcDay, localDay]);
  const { folded, toggle } = useFoldedGroups();

  const rows = useMemo(
    () =>
      groupedRows<ActionListRow>(
        groups.map((g, i) => {
          const isFolded = folded.has(g.key);
          return {
            key: `g:${g.key}`,
            frame: (children) => <section aria-label={g.label}>{children}</section>,
            heading: (frames) => ({
              kind: "heading",
              key: `h:${g.key}`,
              frames,
              render: (props) => (
                <div {...props} className={cn(props.className, "pb-2", i > 0 && "pt-4")}>
                  <Disclosure variant="group" open={!isFolded} onClick={() => toggle(g.key)}>
                    {g.label} ({g.actions.length})
                  </Disclosure>
                </div>
              ),
            }),
            body: isFolded
              ? undefined
              : (frames) =>
                  actionRows(g.actions, [
                    ...frames,
                    actionGroupFrame(`l:${g.key}`, g.actions, g.label, "pl-5"),
                  ]),
          };
        }),
      ),
    [groups, folded, toggle],
  );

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
        // Rows can be dragged, but the done list keeps its order by completion.
        <PageActionList rows={rows} showCompletedTime keepOrder />
      )}
    </ListPage>
  );
}
