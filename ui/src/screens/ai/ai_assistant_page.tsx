// The AI assistant: daily and weekly reports and insight summaries, streamed in and kept.
import { useEffect, useState } from "react";
import { Bot } from "lucide-react";
import { PageInfoPopover } from "@/components/action_row";
import { AnalyticsEvent, recordAnalyticsEvent } from "@/ipc";
import { Tabs } from "@/components/ui";
import { DailyReportTab, InsightsTab, WeeklyReportTab } from "./report_tabs";

const PAGE_INFO = [
  { label: "作用", text: "利用 AI 生成工作日报、周报和智能洞察，帮助你复盘、总结和发现风险" },
  { label: "前提", text: "需要先在设置中配置 AI（API URL、Key、模型）" },
  { label: "操作", text: "选择日期/周次，点击生成按钮，AI 会基于任务数据自动生成报告或洞察分析" },
  { label: "洞察", text: "智能洞察会分析风险瓶颈、项目健康度和效率模式，帮助你识别潜在问题" },
];

const TABS = [
  { value: "daily", label: "日报" },
  { value: "weekly", label: "周报" },
  { value: "insight", label: "洞察" },
] as const;

type TabKey = (typeof TABS)[number]["value"];

export default function AiAssistantPage() {
  const [tab, setTab] = useState<TabKey>("daily");

  useEffect(() => {
    recordAnalyticsEvent(AnalyticsEvent.AI_ASSISTANT_OPENED);
  }, []);

  return (
    <div className="mx-auto max-w-4xl space-y-5 p-6">
      <header>
        <h1 className="flex items-center gap-2 text-xl font-semibold text-stone-900">
          <Bot className="size-6 text-amber-500" aria-hidden />
          AI 助手
          <PageInfoPopover sections={PAGE_INFO} />
        </h1>
        <p className="mt-1 text-sm text-stone-500">基于任务数据生成工作报告和智能洞察</p>
      </header>
      <Tabs label="报告类型" tabs={TABS} value={tab} onChange={setTab} />
      {tab === "daily" && <DailyReportTab />}
      {tab === "weekly" && <WeeklyReportTab />}
      {tab === "insight" && <InsightsTab />}
    </div>
  );
}
