// Waiting actions by the person waited for, overdue groups first, with a follow-up message to
// copy and buttons that push a due date back.
import { memo, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { Check, Clock, Copy, Users } from "lucide-react";
import { toast } from "sonner";
import { ActionsEmptyState } from "@/components/actions_unread";
import { openedFrom } from "@/components/detail_panel";
import { GroupedList, groupedRows, itemListFrame, useFoldedGroups } from "@/components/grouped_rows";
import { ListPage } from "@/components/list_page";
import { Button, Disclosure, IconButton } from "@/components/ui";
import { sameProps, type ListFrame, type VirtualRowProps } from "@/components/virtual_list";
import { writeClipboardText, type Action } from "@/ipc";
import { cn } from "@/lib/cn";
import { monthDayText } from "@/lib/dates";
import {
  followUpMessage,
  groupForPeople,
  isOverdue,
  overdueDays,
  postponedDueDate,
  waitedDays,
} from "@/lib/person_groups";
import { personRecencyText } from "@/lib/relative_days";
import { selectWaitingActions, useActionStore, useDayStore, usePersonStore, useUiStore } from "@/stores";

const groupKey = (id: number | null) => (id === null ? "none" : String(id));

type PeopleRow =
  | {
      kind: "person";
      key: string;
      frames: readonly ListFrame[];
      render: (props: VirtualRowProps) => ReactNode;
    }
  | {
      kind: "action";
      key: string;
      frames: readonly ListFrame[];
      action: Action;
      personName: string | null;
      last: boolean;
    };
const isAction = (r: PeopleRow) => r.kind === "action";
const estimate = (r: PeopleRow) => (r.kind === "person" ? 60 : 100);

export default function PeoplePage() {
  const waiting = useActionStore(selectWaitingActions);
  const persons = usePersonStore((s) => s.personsWithArchived);
  const fetchPersons = usePersonStore((s) => s.fetchPersons);
  const { folded: collapsed, toggle, unfoldAll } = useFoldedGroups();

  useEffect(() => {
    void fetchPersons(true);
  }, [fetchPersons]);

  // Today and the minute follow the clock: the due marks and the days waited change while the
  // page stays open.
  const today = useDayStore((s) => s.utc);
  const minute = useDayStore((s) => s.minute);
  const groups = useMemo(() => groupForPeople(waiting, persons, today), [waiting, persons, today]);
  // Whenever a group comes or goes, every group is expanded again.
  const groupSet = groups
    .map((g) => groupKey(g.personId))
    .sort()
    .join(",");
  useEffect(() => unfoldAll(), [groupSet, unfoldAll]);

  const withPerson = groups.filter((g) => g.person).length;

  // The person cards as one windowed list: a card's heading row, then its actions.
  const rows = useMemo(
    () =>
      groupedRows<PeopleRow>(
        groups.map((g, gi) => {
          const key = groupKey(g.personId);
          const open = !collapsed.has(key);
          const name = g.person?.name ?? "无指定人员";
          return {
            key: `g:${key}`,
            frame: (children) => <section aria-label={name}>{children}</section>,
            heading: (frames) => ({
              kind: "person",
              key: `h:${key}`,
              frames,
              render: (props) => (
                <div {...props} className={cn(props.className, gi > 0 && "pt-3")}>
                  <Disclosure variant="card" open={open} onClick={() => toggle(key)}>
                    {/* The letter repeats the name: the heading is read as the name alone. */}
                    <span
                      aria-hidden
                      className={cn(
                        "flex size-8 shrink-0 items-center justify-center rounded-full text-sm font-medium",
                        g.hasOverdue
                          ? "bg-red-50 text-red-600 ring-1 ring-red-300"
                          : "bg-stone-100 text-stone-600",
                      )}
                    >
                      {g.person?.name ? g.person.name.charAt(0).toUpperCase() : "?"}
                    </span>
                    <span className="min-w-0 flex-1 truncate text-sm font-medium text-stone-800">
                      {name}
                      {g.person?.is_archived && <span className="ml-1 text-stone-400">(已归档)</span>}
                      <span className="ml-1 font-normal text-stone-400">({g.actions.length})</span>
                    </span>
                    {g.person?.updated_at && (
                      <span className="shrink-0 text-xs text-stone-400">
                        最近: {personRecencyText(g.person.updated_at, new Date(minute * 60_000))}
                      </span>
                    )}
                  </Disclosure>
                </div>
              ),
            }),
            body: open
              ? (frames) => {
                  const inList = [...frames, itemListFrame(`l:${key}`)];
                  return g.actions.map((a, i) => ({
                    kind: "action",
                    key: `a:${key}:${a.id}`,
                    frames: inList,
                    action: a,
                    personName: g.person?.name ?? null,
                    last: i === g.actions.length - 1,
                  }));
                }
              : undefined,
          };
        }),
      ),
    [groups, collapsed, toggle, minute],
  );

  return (
    <ListPage
      icon={<Users className="size-5 text-amber-500" aria-hidden />}
      title="人员"
      subtitle={withPerson > 0 ? `${withPerson} 人有待跟进任务` : "按人员查看等待中的任务"}
    >
      {waiting.length === 0 ? (
        <ActionsEmptyState
          icon={<Users className="size-6" aria-hidden />}
          title="没有等待中的任务"
          text="当你在等待他人回复时，可以从这里按人员查看"
        />
      ) : (
        <GroupedList
          rows={rows}
          isItem={isAction}
          estimateSize={estimate}
          renderRow={(r, props) =>
            r.kind === "person" ? (
              r.render(props)
            ) : (
              <WaitingActionCard
                action={r.action}
                personName={r.personName}
                today={today}
                last={r.last}
                rowProps={props}
              />
            )
          }
        />
      )}
    </ListPage>
  );
}

const WaitingActionCard = memo(function WaitingActionCard({
  action,
  personName,
  today,
  last,
  rowProps,
}: {
  action: Action;
  personName: string | null;
  today: string;
  last: boolean;
  rowProps: VirtualRowProps;
}) {
  const updateAction = useActionStore((s) => s.updateAction);
  const selected = useUiStore((s) => s.detailActionId === action.id);
  const openDetailPanel = useUiStore((s) => s.openDetailPanel);
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);

  // Drawn again every minute: the days waited move on while the card is drawn.
  useDayStore((s) => s.minute);
  const now = new Date();
  const overdue = isOverdue(action, today);
  const dueToday = action.due_date === today;
  const late = overdueDays(action, now);

  // The success toast only once the clipboard took the text.
  const copy = async () => {
    try {
      await writeClipboardText(followUpMessage(personName, action.title));
      toast.success("已复制到剪贴板");
      setCopied(true);
      if (timer.current) clearTimeout(timer.current);
      timer.current = setTimeout(() => setCopied(false), 2000);
    } catch (e) {
      console.error("Failed to copy the follow-up message:", e);
      toast.error("复制失败");
    }
  };

  const postpone = async (days: number) => {
    const due = postponedDueDate(action.due_date, days);
    try {
      await updateAction(action.id, { due_date: due });
      toast.success(`已延后到 ${monthDayText(due)}`);
    } catch {
      toast.error("延后失败");
    }
  };

  return (
    <li
      {...rowProps}
      aria-label={action.title}
      className={cn(
        rowProps.className,
        "border-x border-stone-200 bg-white px-3",
        last ? "rounded-b-xl border-b pb-3" : "pb-2",
      )}
    >
      <div
        className={cn(
          "rounded-lg border px-3 py-2",
          selected ? "border-amber-300 bg-amber-50" : "border-stone-100 bg-stone-50/50",
        )}
      >
        <div className="flex items-center gap-2">
          <button
            type="button"
            onClick={(e) => {
              // A keyboard's click has no detail: the panel then takes the focus.
              openedFrom(e.currentTarget, e.detail === 0);
              openDetailPanel(action.id);
            }}
            className="group flex min-w-0 flex-1 items-center gap-2 text-left"
          >
            <Clock
              className={cn(
                "size-4 shrink-0",
                overdue ? "text-red-500" : dueToday ? "text-yellow-500" : "text-stone-400",
              )}
              aria-hidden
            />
            <span className="truncate text-sm text-stone-800 group-hover:underline">{action.title}</span>
          </button>
          <IconButton
            label="复制跟进话术"
            icon={
              copied ? (
                <Check className="size-4 text-green-600" aria-hidden />
              ) : (
                <Copy className="size-4" aria-hidden />
              )
            }
            onClick={() => void copy()}
          />
        </div>
        <p className="mt-1 flex flex-wrap items-center gap-1 text-xs text-stone-500">
          {action.project_id !== null && (
            <>
              <span className="rounded bg-stone-200/70 px-1">项目</span>
              <span>·</span>
            </>
          )}
          <span>等了 {waitedDays(action, now)} 天</span>
          {overdue && late > 0 ? (
            <>
              <span>·</span>
              <span className="text-red-600">过期 {late} 天</span>
            </>
          ) : dueToday ? (
            <>
              <span>·</span>
              <span className="text-yellow-600">今日到期</span>
            </>
          ) : action.due_date && action.due_date > today ? (
            <>
              <span>·</span>
              <span>{monthDayText(action.due_date)} 到期</span>
            </>
          ) : null}
        </p>
        <div className="mt-1.5 flex items-center gap-1 text-xs text-stone-500">
          <span>延后:</span>
          {(
            [
              ["+1天", 1],
              ["+3天", 3],
              ["+1周", 7],
            ] as const
          ).map(([label, days]) => (
            <Button
              key={label}
              variant="outline"
              size="text"
              onClick={() => void postpone(days)}
              className="rounded px-1.5 py-0.5"
            >
              {label}
            </Button>
          ))}
        </div>
      </div>
    </li>
  );
}, sameProps);
