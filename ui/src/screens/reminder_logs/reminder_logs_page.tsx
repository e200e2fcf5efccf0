// Every firing of every reminder, newest first, grouped by day, optionally of one project.
import { useEffect, useMemo, type UIEvent } from "react";
import { Bell } from "lucide-react";
import { EmptyState, ListPage } from "@/components/list_page";
import { ProjectSelect } from "@/components/project_select";
import { cn } from "@/lib/cn";
import { groupLogsByDay, logTimeOfDay } from "@/lib/reminder_log_days";
import { useProjectStore, useReminderLogStore, useUiStore } from "@/stores";

const INFO = [
  { label: "作用", text: "查看所有提醒的触发历史记录" },
  { label: "逻辑", text: "按触发时间倒序排列，按日期分组显示" },
  { label: "操作", text: "点击记录查看对应任务详情，支持按项目筛选" },
];

export default function ReminderLogsPage() {
  const { logs, total, hasMore, loading, projectFilter, fetchLogs, loadMore, setProjectFilter } =
    useReminderLogStore();
  const projects = useProjectStore((s) => s.projects);
  const selectedId = useUiStore((s) => s.detailActionId);
  const openDetailPanel = useUiStore((s) => s.openDetailPanel);

  useEffect(() => {
    void fetchLogs();
  }, [fetchLogs]);

  const groups = useMemo(() => groupLogsByDay(logs), [logs]);
  const offered = projects.filter((p) => p.status !== "archived");

  const onScroll = (e: UIEvent<HTMLDivElement>) => {
    const el = e.currentTarget;
    if (!loading && hasMore && el.scrollHeight - el.scrollTop - el.clientHeight < 100) void loadMore();
  };

  return (
    <ListPage
      icon={<Bell className="size-5 text-amber-500" aria-hidden />}
      title="提醒记录"
      info={INFO}
      subtitle={`共 ${total} 条记录`}
      onScroll={onScroll}
      headerRight={
        <div className="w-48">
          <ProjectSelect
            projects={offered}
            selectedId={projectFilter ?? null}
            nullLabel="全部项目"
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
        <div className="space-y-5">
          {groups.map((g) => (
            <section key={g.key} aria-label={g.label}>
              <h2 className="mb-1.5 text-xs font-semibold text-amber-600">{g.label}</h2>
              <ul className="space-y-1">
                {g.logs.map((log) => (
                  <li key={log.id}>
                    <button
                      type="button"
                      onClick={() => openDetailPanel(log.action_id)}
                      className={cn(
                        "flex w-full items-center gap-3 rounded-lg px-3 py-2 text-left text-sm hover:bg-stone-50",
                        log.action_id === selectedId && "bg-amber-50 ring-1 ring-amber-200",
                      )}
                    >
                      <span className="w-10 shrink-0 font-mono text-xs text-stone-400">
                        {logTimeOfDay(log.triggered_at)}
                      </span>
                      <span className="min-w-0 flex-1 truncate text-stone-800">
                        {log.custom_title || log.action_title}
                      </span>
                      {log.project_id !== null && (
                        <span className="shrink-0 text-xs text-stone-400">
                          {projects.find((p) => p.id === log.project_id)?.name}
                        </span>
                      )}
                    </button>
                  </li>
                ))}
              </ul>
            </section>
          ))}
          {loading && <p className="text-center text-sm text-stone-400">加载中...</p>}
        </div>
      )}
    </ListPage>
  );
}
