// What waits for someone else: overdue, due today and later, each grouped by the person.
import { useEffect, type ReactNode } from "react";
import { AlertTriangle, Calendar, CircleAlert, Clock } from "lucide-react";
import { ActionsEmptyState } from "@/components/actions_unread";
import { ListPage, PageActionList, SectionHeading } from "@/components/list_page";
import type { Action } from "@/ipc";
import { groupByPerson } from "@/lib/person_groups";
import {
  selectWaitingDueToday,
  selectWaitingLater,
  selectWaitingOverdue,
  useActionStore,
  useDayStore,
  usePersonStore,
} from "@/stores";

const INFO = [
  { label: "作用", text: "追踪所有等待他人回复的任务，避免事项被遗忘" },
  { label: "逻辑", text: "按联系人分组，按截止日期标记过期（红）、今日到期（黄）、未来（灰）" },
  { label: "操作", text: "可延后截止日期、复制跟进话术、确认对方已回复" },
];

export default function WaitingPage() {
  const today = useDayStore((s) => s.utc);
  const overdue = useActionStore(selectWaitingOverdue(today));
  const dueToday = useActionStore(selectWaitingDueToday(today));
  const later = useActionStore(selectWaitingLater(today));
  const persons = usePersonStore((s) => s.persons);
  const fetchPersons = usePersonStore((s) => s.fetchPersons);

  useEffect(() => {
    void fetchPersons(false);
  }, [fetchPersons]);

  const total = overdue.length + dueToday.length + later.length;
  const sections: { key: string; label: string; icon: ReactNode; color: string; actions: Action[] }[] = [
    {
      key: "overdue",
      label: "过期",
      icon: <CircleAlert className="size-4" aria-hidden />,
      color: "text-red-600",
      actions: overdue,
    },
    {
      key: "today",
      label: "今日到期",
      icon: <AlertTriangle className="size-4" aria-hidden />,
      color: "text-yellow-600",
      actions: dueToday,
    },
    {
      key: "later",
      label: "未来",
      icon: <Calendar className="size-4" aria-hidden />,
      color: "text-stone-500",
      actions: later,
    },
  ];

  return (
    <ListPage
      icon={<Clock className="size-5 text-yellow-500" aria-hidden />}
      title="等待中"
      info={INFO}
      subtitle={`${total} 项等待跟进`}
    >
      {total === 0 ? (
        <ActionsEmptyState
          icon={<Clock className="size-6" aria-hidden />}
          title="没有等待中的任务"
          text="当你在等待他人回复时，任务会出现在这里"
        />
      ) : (
        <div className="space-y-6">
          {sections
            .filter((s) => s.actions.length > 0)
            .map((s) => (
              <section key={s.key} aria-label={s.label}>
                <SectionHeading icon={s.icon} label={s.label} count={s.actions.length} className={s.color} />
                <div className="space-y-3">
                  {groupByPerson(s.actions, persons).map((g, i) => (
                    <PersonBlock
                      key={`${g.personId ?? "none"}-${i}`}
                      name={g.person?.name ?? null}
                      actions={g.actions}
                    />
                  ))}
                </div>
              </section>
            ))}
        </div>
      )}
    </ListPage>
  );
}

function PersonBlock({ name, actions }: { name: string | null; actions: Action[] }) {
  const label = name ?? "无指定人员";
  return (
    <div role="group" aria-label={label}>
      <div className="mb-1 flex items-center gap-2 text-sm text-stone-600">
        <span className="flex size-6 items-center justify-center rounded-full bg-stone-200 text-xs font-medium text-stone-600">
          {name ? name.charAt(0).toUpperCase() : "?"}
        </span>
        <span className="font-medium">{label}</span>
        <span className="text-stone-400">({actions.length})</span>
      </div>
      <div className="pl-8">
        <PageActionList actions={actions} />
      </div>
    </div>
  );
}
