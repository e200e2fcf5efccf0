// The three tabs of the AI assistant: daily report, weekly report and insights.
import { useMemo, useState, type ReactNode } from "react";
import { ChevronLeft, ChevronRight, Clock, FileText, LoaderCircle, Sparkles } from "lucide-react";
import { Button, IconButton } from "@/components/ui";
import { aiGenerateInsightsStream, aiGenerateReportStream, type AiReport, type InsightSummary } from "@/ipc";
import { cn } from "@/lib/cn";
import { monthDayText, todayLocal } from "@/lib/dates";
import { dayLabel, shiftLocalDate, weekChipLabel, weekOffsetOf, weekRange } from "@/lib/report_periods";
import { EfficiencyPanel, ProjectHealthPanel, RiskPanel } from "./insight_panels";
import { listedInsights } from "./insight_rules";
import { ReportView } from "./report_view";
import { useReportTab } from "./use_report_tab";

function PeriodBar({
  label,
  onPrev,
  onNext,
  nextDisabled,
  generating,
  button,
  onGenerate,
}: {
  label: string;
  onPrev(): void;
  onNext(): void;
  nextDisabled: boolean;
  generating: boolean;
  button: ReactNode;
  onGenerate(): void;
}) {
  return (
    <div className="flex items-center justify-between gap-3">
      <div className="flex items-center gap-1">
        <IconButton
          label="上一个"
          tooltip={false}
          icon={<ChevronLeft className="size-4" aria-hidden />}
          disabled={generating}
          onClick={onPrev}
        />
        <span className="min-w-44 text-center text-sm font-medium text-stone-800" aria-live="polite">
          {label}
        </span>
        <IconButton
          label="下一个"
          tooltip={false}
          icon={<ChevronRight className="size-4" aria-hidden />}
          disabled={generating || nextDisabled}
          onClick={onNext}
        />
      </div>
      <GenerateButton generating={generating} onClick={onGenerate}>
        {button}
      </GenerateButton>
    </div>
  );
}

function GenerateButton({
  generating,
  onClick,
  children,
}: {
  generating: boolean;
  onClick(): void;
  children: ReactNode;
}) {
  return (
    <Button variant="primary" disabled={generating} onClick={onClick}>
      {generating ? (
        <LoaderCircle className="size-4 animate-spin-stepped" aria-hidden />
      ) : (
        <Sparkles className="size-4" aria-hidden />
      )}
      {children}
    </Button>
  );
}

function EmptyCard({ first, second }: { first: string; second: string }) {
  return (
    <div className="flex flex-col items-center gap-2 rounded-xl border border-dashed border-stone-200 px-6 py-12 text-center">
      <FileText className="size-8 text-stone-300" aria-hidden />
      <p className="text-sm text-stone-600">{first}</p>
      <p className="text-xs text-stone-400">{second}</p>
    </div>
  );
}

function HistoryStrip({
  title,
  reports,
  label,
  isCurrent,
  onPick,
  disabled,
}: {
  title: string;
  reports: AiReport[];
  label(r: AiReport): string;
  isCurrent?: (r: AiReport) => boolean;
  onPick?: (r: AiReport) => void;
  disabled?: boolean;
}) {
  if (reports.length === 0) return null;
  return (
    <section aria-label={title} className="space-y-2">
      <h3 className="flex items-center gap-1.5 text-xs font-medium text-stone-500">
        <Clock className="size-3.5" aria-hidden />
        {title}
      </h3>
      <div className="flex gap-2 overflow-x-auto pb-1">
        {reports.map((r) => {
          const current = isCurrent?.(r) ?? false;
          const chip = cn(
            "shrink-0 rounded-full border px-3 py-1 text-xs whitespace-nowrap",
            current ? "border-amber-300 bg-amber-50 text-amber-800" : "border-stone-200 text-stone-600",
          );
          return onPick ? (
            <Button
              key={r.id}
              variant="option"
              size="xs"
              selected={current}
              aria-pressed={current}
              disabled={disabled}
              onClick={() => onPick(r)}
              className="rounded-full px-3 whitespace-nowrap disabled:opacity-50"
            >
              {label(r)}
            </Button>
          ) : (
            <span key={r.id} className={chip}>
              {label(r)}
            </span>
          );
        })}
      </div>
    </section>
  );
}

function buttonLabel(generating: boolean, saved: boolean, first: string) {
  return generating ? "正在生成..." : saved ? "重新生成" : first;
}

export function DailyReportTab() {
  const [date, setDate] = useState(() => todayLocal());
  const period = useMemo(() => ({ startDate: date, endDate: date }), [date]);
  const tab = useReportTab("daily", period);
  const today = todayLocal();
  return (
    <div className="space-y-5">
      <PeriodBar
        label={dayLabel(date)}
        onPrev={() => setDate((d) => shiftLocalDate(d, -1))}
        onNext={() => setDate((d) => (shiftLocalDate(d, 1) <= todayLocal() ? shiftLocalDate(d, 1) : d))}
        nextDisabled={date >= today}
        generating={tab.generating}
        button={buttonLabel(tab.generating, tab.saved, "生成日报")}
        onGenerate={() =>
          void tab.generate((sessionId) =>
            aiGenerateReportStream({ reportType: "daily", startDate: date, endDate: date, sessionId }),
          )
        }
      />
      {tab.content ? (
        <ReportView content={tab.content} streaming={tab.streaming} />
      ) : (
        !tab.generating && (
          <EmptyCard first={'选择日期后点击"生成日报"'} second="AI 将基于当天的任务数据生成工作复盘报告" />
        )
      )}
      <HistoryStrip
        title="历史报告"
        reports={tab.history}
        label={(r) => monthDayText(r.startDate)}
        isCurrent={(r) => r.startDate === date}
        onPick={(r) => setDate(r.startDate)}
        disabled={tab.generating}
      />
    </div>
  );
}

export function WeeklyReportTab() {
  const [offset, setOffset] = useState(0);
  const range = weekRange(offset);
  const period = useMemo(() => ({ startDate: range.start, endDate: range.end }), [range.start, range.end]);
  const tab = useReportTab("weekly", period);
  return (
    <div className="space-y-5">
      <PeriodBar
        label={range.label}
        onPrev={() => setOffset((o) => o - 1)}
        onNext={() => setOffset((o) => (o < 0 ? o + 1 : o))}
        nextDisabled={offset >= 0}
        generating={tab.generating}
        button={buttonLabel(tab.generating, tab.saved, "生成周报")}
        onGenerate={() =>
          void tab.generate((sessionId) =>
            aiGenerateReportStream({
              reportType: "weekly",
              startDate: range.start,
              endDate: range.end,
              sessionId,
            }),
          )
        }
      />
      {tab.content ? (
        <ReportView content={tab.content} streaming={tab.streaming} />
      ) : (
        !tab.generating && (
          <EmptyCard first={'选择周次后点击"生成周报"'} second="AI 将基于本周的任务数据生成工作复盘报告" />
        )
      )}
      <HistoryStrip
        title="历史报告"
        reports={tab.history}
        label={(r) => weekChipLabel(r.startDate, r.endDate)}
        isCurrent={(r) => r.startDate === range.start}
        onPick={(r) => setOffset(Math.min(0, weekOffsetOf(r.startDate)))}
        disabled={tab.generating}
      />
    </div>
  );
}

export function InsightsTab() {
  const today = todayLocal();
  const period = useMemo(() => ({ startDate: today, endDate: today }), [today]);
  const tab = useReportTab("insight", period);
  const [summary, setSummary] = useState<InsightSummary | null>(null);
  const label = tab.generating ? "分析中..." : tab.saved ? "重新分析" : "生成洞察";
  return (
    <div className="space-y-5">
      <div className="flex items-center justify-between gap-3">
        <p className="text-sm text-stone-500">数据分析截至 {today}</p>
        <GenerateButton
          generating={tab.generating}
          onClick={() =>
            void tab.generate(async (sessionId) => {
              const s = await aiGenerateInsightsStream(sessionId);
              setSummary(listedInsights(s));
            })
          }
        >
          {label}
        </GenerateButton>
      </div>
      {tab.content ? <ReportView content={tab.content} streaming={tab.streaming} /> : null}
      {summary && (
        <>
          <RiskPanel risks={summary.risks} />
          <ProjectHealthPanel projects={summary.projectHealth} />
          <EfficiencyPanel efficiency={summary.efficiency} />
        </>
      )}
      {!summary && !tab.generating && tab.content === null && (
        <EmptyCard
          first={'点击"生成洞察"分析工作状态'}
          second="AI 将基于你的任务数据识别风险、评估项目健康度、分析效率模式"
        />
      )}
      <HistoryStrip title="历史洞察" reports={tab.history} label={(r) => monthDayText(r.startDate)} />
    </div>
  );
}
