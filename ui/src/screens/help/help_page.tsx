// The help centre: what each action status means and how an action usually moves through them.
import { useState, type ComponentType } from "react";
import {
  Ban,
  ChevronRight,
  Circle,
  CircleCheck,
  CirclePlay,
  CircleQuestionMark,
  CircleX,
  Clock,
  Inbox,
  type LucideProps,
} from "lucide-react";
import { cn } from "@/lib/cn";
import { Button } from "@/components/ui";

const HELP_TOPICS = [{ id: "action-status", label: "Action 状态" }] as const;

interface StatusGuide {
  name: string;
  label: string;
  description: string;
  icon: ComponentType<LucideProps>;
  // Header band and its text.
  header: string;
  iconTone: string;
}

const STATUS_GUIDE: readonly StatusGuide[] = [
  {
    name: "Inbox",
    label: "收件箱",
    description: "新捕获的想法或任务，尚未整理。需要定期清理，决定下一步行动。",
    icon: Inbox,
    header: "bg-stone-100 text-stone-800",
    iconTone: "text-stone-600",
  },
  {
    name: "Ready",
    label: "待办",
    description: "已明确的下一步行动，随时可以开始执行。",
    icon: Circle,
    header: "bg-blue-50 text-blue-900",
    iconTone: "text-blue-500",
  },
  {
    name: "Doing",
    label: "进行中",
    description: "当前正在处理的任务。建议同时只保持少量进行中的任务。",
    icon: CirclePlay,
    header: "bg-amber-50 text-amber-900",
    iconTone: "text-amber-500",
  },
  {
    name: "Blocked",
    label: "已阻塞",
    description: "遇到障碍无法继续，需要先解决阻塞问题。",
    icon: Ban,
    header: "bg-yellow-50 text-yellow-900",
    iconTone: "text-yellow-600",
  },
  {
    name: "Waiting",
    label: "等待中",
    description: "需要等待他人回复或外部条件满足后才能继续。",
    icon: Clock,
    header: "bg-purple-50 text-purple-900",
    iconTone: "text-purple-500",
  },
  {
    name: "Done",
    label: "已完成",
    description: "任务已完成。",
    icon: CircleCheck,
    header: "bg-green-50 text-green-900",
    iconTone: "text-green-600",
  },
  {
    name: "Dropped",
    label: "已放弃",
    description: "决定不再执行的任务，保留记录但不再跟进。",
    icon: CircleX,
    header: "bg-stone-50 text-stone-500",
    iconTone: "text-stone-400",
  },
];

const FLOW = [
  { name: "Inbox", tone: "bg-stone-100 text-stone-700" },
  { name: "Ready", tone: "bg-blue-100 text-blue-700" },
  { name: "Doing", tone: "bg-amber-100 text-amber-700" },
  { name: "Done", tone: "bg-green-100 text-green-700" },
];

const FLOW_NOTES = [
  { name: "Blocked", tone: "bg-yellow-400", text: "：Doing 中遇到阻塞，解决后继续或完成" },
  { name: "Waiting", tone: "bg-purple-400", text: "：Ready 后等待他人，收到回复后继续" },
  { name: "Dropped", tone: "bg-stone-400", text: "：任意状态可放弃，保留记录" },
];

function StatusFlowCard() {
  return (
    <section className="rounded-xl border border-stone-200 bg-white p-5 shadow-sm">
      <h3 className="mb-4 text-sm font-semibold text-stone-800">状态流转</h3>
      <div className="flex flex-wrap items-center justify-center gap-2">
        {FLOW.map((s, i) => (
          <span key={s.name} className="flex items-center gap-2">
            {i > 0 && <ChevronRight className="size-4 text-stone-400" aria-hidden />}
            <span className={cn("rounded-full px-3 py-1 text-sm font-medium", s.tone)}>{s.name}</span>
          </span>
        ))}
      </div>
      <ul className="mt-5 space-y-1.5 text-sm text-stone-600">
        {FLOW_NOTES.map((n) => (
          <li key={n.name} className="flex items-center gap-2">
            <span className={cn("size-2.5 shrink-0 rounded-sm", n.tone)} aria-hidden />
            <span>
              <strong className="font-semibold text-stone-800">{n.name}</strong>
              {n.text}
            </span>
          </li>
        ))}
      </ul>
    </section>
  );
}

function StatusGuideCard({ guide }: { guide: StatusGuide }) {
  const Icon = guide.icon;
  return (
    <article className="overflow-hidden rounded-xl border border-stone-200 shadow-sm">
      <header className={cn("flex items-center gap-3 px-4 py-3", guide.header)}>
        <Icon className={cn("size-5 shrink-0", guide.iconTone)} aria-hidden />
        <div>
          <h4 className="text-sm font-bold">{guide.name}</h4>
          <p className="text-xs opacity-80">{guide.label}</p>
        </div>
      </header>
      <p className="bg-white px-4 py-3 text-sm leading-relaxed text-stone-600">{guide.description}</p>
    </article>
  );
}

export default function HelpPage() {
  const [topic, setTopic] = useState<string>("action-status");
  return (
    <div className="flex h-full">
      <nav className="w-52 shrink-0 border-r border-stone-200 bg-stone-50/60 p-4" aria-label="帮助主题">
        <h1 className="mb-4 flex items-center gap-2 text-base font-semibold text-stone-800">
          <CircleQuestionMark className="size-5 text-amber-500" aria-hidden />
          帮助中心
        </h1>
        <ul className="space-y-1">
          {HELP_TOPICS.map((t) => (
            <li key={t.id}>
              <Button
                variant="nav"
                size="item"
                selected={topic === t.id}
                aria-current={topic === t.id ? "page" : undefined}
                onClick={() => setTopic(t.id)}
              >
                {t.label}
              </Button>
            </li>
          ))}
        </ul>
      </nav>
      {/* It holds nothing focusable: it takes the focus itself, so the keyboard can scroll it. */}
      <section
        tabIndex={0}
        aria-labelledby="help-topic"
        className="min-w-0 flex-1 overflow-y-auto focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-amber-400"
      >
        {topic === "action-status" && (
          <div className="mx-auto max-w-4xl space-y-6 p-6">
            <h2 id="help-topic" className="text-xl font-semibold text-stone-900">
              Action 状态说明
            </h2>
            <StatusFlowCard />
            <h3 className="text-base font-semibold text-stone-800">状态详情</h3>
            <div className="grid grid-cols-1 gap-4 md:grid-cols-2 lg:grid-cols-3">
              {STATUS_GUIDE.map((g) => (
                <StatusGuideCard key={g.name} guide={g} />
              ))}
            </div>
          </div>
        )}
      </section>
    </div>
  );
}
