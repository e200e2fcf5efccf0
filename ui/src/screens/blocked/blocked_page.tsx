// Stuck actions, viewed by the type of their newest blocker, by project, or by when the blocker
// is expected to be resolved.
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { AlertTriangle, Calendar, CircleAlert, Clock, Folder, Layers, Shield } from "lucide-react";
import { ActionsEmptyState } from "@/components/actions_unread";
import { ListPage, PageActionList, SectionHeading } from "@/components/list_page";
import { Tabs, type TabOption } from "@/components/ui";
import { listBlockersForAction, type Action, type Blocker } from "@/ipc";
import {
  groupBlockedByProject,
  groupBlockedByType,
  splitBlockedByDate,
  type BlockerMap,
} from "@/lib/blocked_groups";
import { selectBlockedActions, useActionStore, useDayStore, useProjectStore } from "@/stores";

const INFO = [
  { label: "作用", text: "集中管理所有被障碍卡住的任务，推动问题解决" },
  {
    label: "逻辑",
    text: "支持按类型/项目/时间三种视图切换，五种阻塞类型：外部因素、时间、资源、决策、依赖任务",
  },
  { label: "操作", text: "可查看阻塞详情、解决阻塞、切换视图聚焦问题" },
];

type View = "type" | "project" | "date";
const VIEWS: TabOption<View>[] = [
  { value: "type", label: "按类型", icon: <Layers className="size-4" aria-hidden /> },
  { value: "project", label: "按项目", icon: <Folder className="size-4" aria-hidden /> },
  { value: "date", label: "按时间", icon: <Clock className="size-4" aria-hidden /> },
];

// The blockers of every blocked action, fetched in parallel whenever the set or order of blocked
// actions changes; an answer overtaken by a newer load is dropped.
function useBlockerMap(ids: string): { map: BlockerMap; loaded: boolean } {
  const [state, setState] = useState<{ ids: string | null; map: BlockerMap }>({ ids: null, map: new Map() });
  useEffect(() => {
    if (!ids) {
      setState({ ids, map: new Map() });
      return;
    }
    let current = true;
    const list = ids.split(",").map(Number);
    void Promise.all(list.map((id) => listBlockersForAction(id).catch((): Blocker[] => []))).then(
      (results) => {
        if (current) setState({ ids, map: new Map(list.map((id, i) => [id, results[i]])) });
      },
    );
    return () => {
      current = false;
    };
  }, [ids]);
  return { map: state.map, loaded: state.ids === ids };
}

export default function BlockedPage() {
  const blocked = useActionStore(selectBlockedActions);
  const projects = useProjectStore((s) => s.projects);
  const [view, setView] = useState<View>("type");
  const today = useDayStore((s) => s.utc);
  const ids = blocked.map((a) => a.id).join(",");
  const { map, loaded } = useBlockerMap(ids);

  const sections = useMemo((): {
    key: string;
    label: string;
    icon: ReactNode;
    color: string;
    actions: Action[];
  }[] => {
    if (view === "project")
      return groupBlockedByProject(blocked, projects).map((g, i) => ({
        key: `${g.projectId ?? "none"}-${i}`,
        label: g.project?.name ?? "无项目",
        icon: <Folder className="size-4" aria-hidden />,
        color: "text-stone-600",
        actions: g.actions,
      }));
    if (!loaded) return [];
    if (view === "type")
      return groupBlockedByType(blocked, map).map((g) => ({
        key: g.key,
        label: g.label,
        icon: <Shield className="size-4" aria-hidden />,
        color: "text-red-600",
        actions: g.actions,
      }));
    const split = splitBlockedByDate(blocked, map, today);
    return [
      {
        key: "overdue",
        label: "过期",
        icon: <CircleAlert className="size-4" aria-hidden />,
        color: "text-red-600",
        actions: split.overdue,
      },
      {
        key: "today",
        label: "今日到期",
        icon: <AlertTriangle className="size-4" aria-hidden />,
        color: "text-yellow-600",
        actions: split.today,
      },
      {
        key: "later",
        label: "未来",
        icon: <Calendar className="size-4" aria-hidden />,
        color: "text-stone-500",
        actions: split.later,
      },
    ].filter((s) => s.actions.length > 0);
  }, [view, blocked, projects, map, loaded, today]);

  return (
    <ListPage
      icon={<Shield className="size-5 text-red-500" aria-hidden />}
      title="阻塞"
      info={INFO}
      subtitle={`${blocked.length} 项被阻塞`}
    >
      {blocked.length === 0 ? (
        <ActionsEmptyState
          icon={<Shield className="size-6" aria-hidden />}
          title="没有被阻塞的任务"
          text="当任务被标记为阻塞时，会出现在这里"
        />
      ) : (
        <>
          <Tabs label="视图" tabs={VIEWS} value={view} onChange={setView} className="mb-5" />
          <div className="space-y-6">
            {sections.map((s) => (
              <BlockedSection key={s.key} label={s.label} icon={s.icon} color={s.color} actions={s.actions} />
            ))}
          </div>
        </>
      )}
    </ListPage>
  );
}

function BlockedSection({
  label,
  icon,
  color,
  actions,
}: {
  label: string;
  icon: ReactNode;
  color: string;
  actions: Action[];
}) {
  return (
    <section aria-label={label}>
      <SectionHeading icon={icon} label={label} count={actions.length} className={color} />
      <div className="pl-5">
        <PageActionList actions={actions} />
      </div>
    </section>
  );
}
