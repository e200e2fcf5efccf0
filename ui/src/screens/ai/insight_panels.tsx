// The insight statistics: risk cards, the health of each active project and efficiency patterns.
import { useState } from "react";
import {
  ChevronDown,
  ChevronUp,
  CircleAlert,
  CircleCheck,
  Minus,
  TrendingDown,
  TrendingUp,
  TriangleAlert,
} from "lucide-react";
import { InfoTooltip } from "@/components/info_tooltip";
import { Tooltip } from "@/components/ui";
import type { InsightSummary } from "@/ipc";
import { cn } from "@/lib/cn";
import { paletteColor } from "@/lib/palette";
import { completionRate, hasRisk, riskCards, weekdayBars, type RiskCardModel } from "./insight_rules";

function PanelHeading({ title, suffix, tip }: { title: string; suffix?: string; tip: string }) {
  return (
    <h3 className="mb-3 flex items-center gap-1.5 text-sm font-semibold text-stone-800">
      <span>
        {title}
        {suffix && <span className="font-normal text-stone-400">{suffix}</span>}
      </span>
      <InfoTooltip text={tip} />
    </h3>
  );
}

const panel = "rounded-xl border border-stone-200 bg-white p-5 shadow-sm";

export function RiskPanel({ risks }: { risks: InsightSummary["risks"] }) {
  return (
    <section className={panel} aria-label="风险与瓶颈">
      <PanelHeading
        title="风险与瓶颈"
        tip="检测过期任务、阻塞超 7 天、停滞项目、Inbox 积压超 10 项、等待超 7 天等风险。红色为严重，橙色为警告。"
      />
      {hasRisk(risks) ? (
        <div className="space-y-2">
          {riskCards(risks).map((card) => (
            <RiskCard key={card.key} card={card} />
          ))}
        </div>
      ) : (
        <p className="flex items-center gap-2 text-sm text-green-600">
          <CircleCheck className="size-4" aria-hidden />
          一切正常，没有发现风险
        </p>
      )}
    </section>
  );
}

function RiskCard({ card }: { card: RiskCardModel }) {
  const [open, setOpen] = useState(false);
  const high = card.severity === "high";
  const Icon = high ? CircleAlert : TriangleAlert;
  const hasItems = card.items.length > 0;
  return (
    <div
      className={cn(
        "rounded-lg border",
        high ? "border-red-200 bg-red-50 text-red-700" : "border-amber-200 bg-amber-50 text-amber-700",
      )}
    >
      <button
        type="button"
        aria-expanded={hasItems ? open : undefined}
        onClick={() => hasItems && setOpen((o) => !o)}
        className="flex w-full items-center gap-2 px-3 py-2 text-left text-sm font-medium"
      >
        <Icon className="size-4 shrink-0" aria-hidden />
        <span className="flex-1">{card.title}</span>
        {hasItems &&
          (open ? (
            <ChevronUp className="size-4" aria-hidden />
          ) : (
            <ChevronDown className="size-4" aria-hidden />
          ))}
      </button>
      {hasItems && open && (
        <ul className="space-y-1 border-t border-current/10 px-3 py-2 text-xs">
          {card.items.map((item, i) => (
            <li key={i}>
              <span className="font-medium">{item.label}</span> —{" "}
              <span className="opacity-80">{item.detail}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

const HEALTH: Record<string, { label: string; tone: string }> = {
  active: { label: "活跃", tone: "bg-green-100 text-green-700" },
  slowing: { label: "放缓", tone: "bg-amber-100 text-amber-700" },
  stale: { label: "停滞", tone: "bg-red-100 text-red-700" },
};

function HealthBadge({ status }: { status: string }) {
  const h = HEALTH[status] ?? { label: status, tone: "bg-stone-100 text-stone-600" };
  return (
    <span className={cn("shrink-0 rounded-full px-2 py-0.5 text-[11px] font-medium", h.tone)}>{h.label}</span>
  );
}

function TrendIndicator({ trend }: { trend: string }) {
  const [Icon, tone, tip] =
    trend === "up"
      ? [TrendingUp, "text-green-600", "完成数高于前 14 天"]
      : trend === "down"
        ? [TrendingDown, "text-red-500", "完成数低于前 14 天"]
        : [Minus, "text-stone-400", "完成数与前 14 天持平"];
  return (
    <Tooltip content={tip} delayDuration={200}>
      <span className={cn("inline-flex", tone)} aria-label={tip} role="img">
        <Icon className="size-4" aria-hidden />
      </span>
    </Tooltip>
  );
}

export function ProjectHealthPanel({ projects }: { projects: InsightSummary["projectHealth"] }) {
  if (projects.length === 0) return null;
  return (
    <section className={panel} aria-label="项目健康度">
      <PanelHeading
        title="项目健康度 "
        suffix="· 最近 14 天"
        tip="基于 14 天内的任务完成数和进度记录评估项目状态。活跃=有任务完成，放缓=有进度但无完成，停滞=无任何活动。"
      />
      <ul className="divide-y divide-stone-100">
        {projects.map((p) => (
          <li key={p.projectId} className="flex items-center gap-3 py-2 text-sm">
            <span
              className={cn("size-2.5 shrink-0 rounded-full", paletteColor(p.projectColor).bg)}
              aria-hidden
            />
            <span className="min-w-0 flex-1 truncate font-medium text-stone-800">{p.projectName}</span>
            <HealthBadge status={p.healthStatus} />
            <span className="flex shrink-0 items-center gap-3 text-xs text-stone-500">
              <span>完成 {p.completedCount}</span>
              <span>新增 {p.createdCount}</span>
              {p.blockedCount > 0 && <span className="text-red-500">阻塞 {p.blockedCount}</span>}
              <span className="flex items-center gap-1">
                进度 {p.progressCount}
                <InfoTooltip text="14 天内的进度记录条数，反映日常工作的过程追踪情况。" />
              </span>
            </span>
            <TrendIndicator trend={p.trend} />
          </li>
        ))}
      </ul>
    </section>
  );
}

function StatTile({ label, value, sub, tip }: { label: string; value: string; sub?: string; tip: string }) {
  return (
    <div className="rounded-lg bg-stone-50 px-4 py-3">
      <p className="text-2xl font-semibold text-stone-900">{value}</p>
      <p className="mt-1 flex items-center gap-1 text-xs text-stone-500">
        {label}
        <InfoTooltip text={tip} />
      </p>
      {sub && <p className="mt-0.5 text-[11px] text-stone-400">{sub}</p>}
    </div>
  );
}

const WEEKDAY_LABELS = ["一", "二", "三", "四", "五", "六", "日"];

export function EfficiencyPanel({ efficiency }: { efficiency: InsightSummary["efficiency"] }) {
  const bars = weekdayBars(efficiency.weekdayDistribution);
  return (
    <section className={panel} aria-label="效率模式">
      <PanelHeading
        title="效率模式 "
        suffix="· 最近 4 周"
        tip="分析最近 4 周的任务完成模式，帮助你了解工作节奏和执行效率。"
      />
      <div className="grid grid-cols-3 gap-3">
        <StatTile
          label="平均生命周期"
          value={`${efficiency.avgLifecycleDays.toFixed(1)} 天`}
          tip="任务从创建到完成的平均天数，数值越小说明执行越快。"
        />
        <StatTile
          label="阻塞解决时间"
          value={`${efficiency.avgBlockerResolveDays.toFixed(1)} 天`}
          tip="阻塞器从创建到解决的平均天数，反映障碍清除效率。"
        />
        <StatTile
          label="完成率"
          value={`${completionRate(efficiency.doneCount, efficiency.droppedCount)}%`}
          sub={`${efficiency.doneCount} 完成 / ${efficiency.droppedCount} 放弃`}
          tip="完成任务数占完成+放弃总数的比例，100% 表示没有放弃任何任务。"
        />
      </div>
      <div className="mt-5">
        <p className="mb-2 flex items-center gap-1 text-xs font-medium text-stone-600">
          每周完成分布
          <InfoTooltip text="统计周一到周日各天完成的任务数，帮助发现你最高产的工作日。" />
        </p>
        <div className="flex h-32 items-end gap-2" role="list" aria-label="每周完成分布">
          {bars.map((b, i) => (
            <div
              key={i}
              role="listitem"
              className="flex h-full flex-1 flex-col items-center justify-end gap-1"
            >
              <span className="text-[11px] text-stone-500">{b.count}</span>
              <div className="flex min-h-0 w-full flex-1 items-end">
                <div
                  className="w-full rounded-t bg-amber-400"
                  style={{
                    height: `${b.heightPercent}%`,
                    minHeight: `${b.minHeightPx}px`,
                    opacity: b.opacity,
                  }}
                />
              </div>
              <span className="text-[11px] text-stone-400">{WEEKDAY_LABELS[i]}</span>
            </div>
          ))}
        </div>
      </div>
      {efficiency.weeklyThroughput.length > 0 && (
        <div className="mt-5">
          <p className="mb-2 flex items-center gap-1 text-xs font-medium text-stone-600">
            周吞吐量
            <InfoTooltip text="最近 4 周每周完成的任务总数，观察产出趋势是上升还是下降。" />
          </p>
          <div className="flex gap-3">
            {efficiency.weeklyThroughput.map((w, i) => (
              <div key={i} className="flex-1 rounded-lg bg-stone-50 px-3 py-2 text-center">
                <p className="text-lg font-semibold text-stone-900">{w.count}</p>
                <p className="text-[11px] text-stone-400">{w.weekLabel}</p>
              </div>
            ))}
          </div>
        </div>
      )}
    </section>
  );
}
