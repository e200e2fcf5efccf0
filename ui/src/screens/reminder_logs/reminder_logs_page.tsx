// Every firing of every reminder, newest first, grouped by day, optionally of one project.
import { memo, useEffect, useMemo } from "react";
import { Bell } from "lucide-react";
import { EmptyState, ListPage } from "@/components/list_page";
import { GroupedList, groupedRows, itemListFrame } from "@/components/grouped_rows";
import { ProjectSelect } from "@/components/project_select";
import { Button } from "@/components/ui";
import { sameProps, type ListFrame, type VirtualRowProps } from "@/components/virtual_list";
import type { ReminderLog } from "@/ipc";
import { cn } from "@/lib/cn";
import { groupLogsByDay, logTimeOfDay } from "@/lib/reminder_log_days";
import { useShallow } from "zustand/react/shallow";
import { listedProjects, useDayStore, useProjectStore, useReminderLogStore, useUiStore } from "@/stores";

const INFO = [
  { label: "作用", text: "查看所有提醒的触发历史记录" },
  { label: "逻辑", text: "按触发时间倒序排列，按日期分组显示" },
  { label: "操作", text: "点击记录查看对应任务详情，支持按项目筛选" },
];

export default function ReminderLogsPage() {
  const { logs, total, hasMore, loading, projectFilter, fetchLogs, loadMore, setProjectFilter } =
    useReminderLogStore(
      useShallow((s) => ({
        logs: s.logs,
        total: s.total,
        hasMore: s.hasMore,
        loading: s.loading,
        projectFilter: s.projectFilter,
        fetchLogs: s.fetchLogs,
        loadMore: s.loadMore,
        setProjectFilter: s.setProjectFilter,
      })),
    );
  const projects = useProjectStore((s) => s.projects);
  const selectedId = useUiStore((s) => s.detailActionId);
  const openDetailPanel = useUiStore((s) => s.openDetailPanel);

  useEffect(() => {
    void fetchLogs();
  }, [fetchLogs]);

  // 今天 and 昨天 follow the local day while the page stays open.
  const localDay = useDayStore((s) => s.local);
  // The groups are taken from the clock: the day names when to take them again.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const groups = useMemo(() => groupLogsByDay(logs), [logs, localDay]);
  const offered = projects.filter((p) => p.status !== "archived");
  // The seeded Inbox project is never shown: an entry of an action that had it has no project.
  const projectNames = useMemo(
    () => new Map(listedProjects(projects).map((p) => [p.id, p.name])),
    [projects],
  );

  // The days and their entries as one windowed list.
  const rows = useMemo(
    () =>
      groupedRows<LogRow>(
        groups.map((g, i) => ({
          key: `d:${g.key}`,
          frame: (children) => <section aria-label={g.label}>{children}</section>,
          heading: (frames) => ({ key: `d:${g.key}`, frames, label: g.label, first: i === 0 }),
          body: (frames) => {
            const inList = [...frames, itemListFrame(`l:${g.key}`)];
            return g.logs.map((log) => ({ key: `e:${log.id}`, frames: inList, log }));
          },
        })),
      ),
    [groups],
  );

  // Further pages load while the end of the list is drawn: on a scroll, and at once while the
  // entries do not fill the view.
  const onEnd = () => {
    if (!loading && hasMore) void loadMore();
  };

  return (
    <ListPage
      icon={<Bell className="size-5 text-amber-500" aria-hidden />}
      title="提醒记录"
      info={INFO}
      subtitle={`共 ${total} 条记录`}
      headerRight={
        <div className="w-48">
          <ProjectSelect
            projects={offered}
            selectedId={projectFilter ?? null}
            nullLabel="全部项目"
            aria-label="按项目筛选"
            onSelect={(id) => void setProjectFilter(id ?? undefined)}
          />
        </div>
      }
    >
      {!loading && logs.length === 0 ? (
        <EmptyState
          icon={<Bell className="size-6" aria-hidden />}
          title="暂无提醒记录"
          text="当提醒触发时，会记录在这里"
        />
      ) : (
        <>
          <GroupedList
            rows={rows}
            estimateSize={(r) => ("log" in r ? 40 : 28)}
            onEndReached={onEnd}
            renderRow={(r, props) =>
              "log" in r ? (
                <LogEntry
                  log={r.log}
                  selected={r.log.action_id === selectedId}
                  projectName={r.log.project_id === null ? undefined : projectNames.get(r.log.project_id)}
                  onOpen={openDetailPanel}
                  rowProps={props}
                />
              ) : (
                <h2
                  {...props}
                  className={cn(
                    props.className,
                    "pb-1.5 text-xs font-semibold text-amber-600",
                    !r.first && "pt-5",
                  )}
                >
                  {r.label}
                </h2>
              )
            }
          />
          {loading && <p className="mt-5 text-center text-sm text-stone-400">加载中...</p>}
        </>
      )}
    </ListPage>
  );
}

type LogRow =
  | { key: string; frames: readonly ListFrame[]; label: string; first: boolean }
  | { key: string; frames: readonly ListFrame[]; log: ReminderLog };

const LogEntry = memo(function LogEntry({
  log,
  selected,
  projectName,
  onOpen,
  rowProps,
}: {
  log: ReminderLog;
  selected: boolean;
  projectName: string | undefined;
  onOpen: (actionId: number) => void;
  rowProps: VirtualRowProps;
}) {
  return (
    <li {...rowProps} className={cn(rowProps.className, "pb-1")}>
      <Button
        variant="row"
        size="item"
        selected={selected}
        className="gap-3"
        onClick={() => onOpen(log.action_id)}
      >
        <span className="w-10 shrink-0 font-mono text-xs text-stone-400">
          {logTimeOfDay(log.triggered_at)}
        </span>
        <span className="min-w-0 flex-1 truncate text-stone-800">{log.custom_title || log.action_title}</span>
        {projectName !== undefined && <span className="shrink-0 text-xs text-stone-400">{projectName}</span>}
      </Button>
    </li>
  );
}, sameProps);
