// One tab of the AI assistant: the stored text of its period, its history strip, and the
// generation session whose text streams in as events and is saved when it is done.
import { useCallback, useEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { toast } from "sonner";
import {
  endSubscriptions,
  getAiReport,
  listAiReports,
  onBackendEvent,
  saveAiReport,
  type AiReport,
} from "@/ipc";
import { errorMessage } from "@/lib/error_text";
import { randomUuid } from "@/lib/uuid";

export type TabReportType = "daily" | "weekly" | "insight";

export interface ReportPeriod {
  startDate: string;
  endDate: string;
}

interface TabTexts {
  generateFailed: string;
  saveFailed: string;
}

const TEXTS: Record<TabReportType, TabTexts> = {
  daily: { generateFailed: "生成报告失败", saveFailed: "报告保存失败" },
  weekly: { generateFailed: "生成报告失败", saveFailed: "报告保存失败" },
  insight: { generateFailed: "生成洞察失败", saveFailed: "洞察保存失败" },
};

const HISTORY_LIMIT: Record<TabReportType, number> = { daily: 7, weekly: 5, insight: 5 };

export interface ReportTab {
  content: string | null;
  streaming: boolean;
  generating: boolean;
  saved: boolean;
  history: AiReport[];
  // Starts a session; `start` calls the generation command with the new session id.
  generate(start: (sessionId: string) => Promise<unknown>): Promise<void>;
}

export function useReportTab(reportType: TabReportType, period: ReportPeriod): ReportTab {
  const texts = TEXTS[reportType];
  const [content, setContent] = useState<string | null>(null);
  const [streaming, setStreaming] = useState(false);
  const [generating, setGenerating] = useState(false);
  const [saved, setSaved] = useState(false);
  const [history, setHistory] = useState<AiReport[]>([]);
  const sessionId = useRef("");
  const buffer = useRef("");
  // Chunks can come far faster than frames: the text shown follows the buffer at most once an
  // animation frame, and at once when the stream ends. It is drawn within the frame that asked
  // for it, not in a task after that frame's painting.
  const frame = useRef<number | null>(null);
  const showBuffer = useCallback(() => {
    frame.current = null;
    flushSync(() => setContent(buffer.current));
  }, []);

  // The listeners read the period of the moment an event arrives.
  const periodRef = useRef(period);
  periodRef.current = period;

  const loadHistory = useCallback(() => {
    listAiReports({ reportType, limit: HISTORY_LIMIT[reportType] }).then(setHistory, (e) =>
      console.error("Failed to load report history:", e),
    );
  }, [reportType]);

  // The stored text of a period. For insights a missing or unreadable one changes nothing, and
  // neither does an answer that comes after a generation has begun: the text it streams is the
  // newer one.
  const loadStored = useCallback(
    async (p: ReportPeriod) => {
      const session = sessionId.current;
      const stale = () => periodRef.current.startDate !== p.startDate || sessionId.current !== session;
      try {
        const report = await getAiReport({ reportType, startDate: p.startDate, endDate: p.endDate });
        if (stale()) return;
        if (report) {
          setContent(report.content);
          setSaved(true);
        } else if (reportType !== "insight") {
          setContent(null);
          setSaved(false);
        }
      } catch (e) {
        console.error("Failed to load report:", e);
        if (reportType !== "insight" && !stale()) {
          setContent(null);
          setSaved(false);
        }
      }
    },
    [reportType],
  );

  useEffect(() => {
    void loadStored({ startDate: period.startDate, endDate: period.endDate });
    loadHistory();
  }, [period.startDate, period.endDate, loadStored, loadHistory]);

  useEffect(() => {
    let live = true;
    const finish = () => {
      if (frame.current !== null) {
        cancelAnimationFrame(frame.current);
        showBuffer();
      }
      setStreaming(false);
      setGenerating(false);
    };
    const subs = [
      onBackendEvent("ai-report-chunk", (p) => {
        if (!live || !sessionId.current || p.sessionId !== sessionId.current) return;
        buffer.current += p.content;
        frame.current ??= requestAnimationFrame(showBuffer);
      }),
      onBackendEvent("ai-report-done", (p) => {
        if (!live || !sessionId.current || p.sessionId !== sessionId.current) return;
        finish();
        const at = periodRef.current;
        // An empty answer is not kept: it would replace a stored text of the period with nothing.
        if (p.content.trim() === "") {
          toast.error(texts.generateFailed);
          void loadStored(at);
          return;
        }
        saveAiReport({ reportType, startDate: at.startDate, endDate: at.endDate, content: p.content }).then(
          () => {
            if (!live) return;
            setSaved(true);
            loadHistory();
          },
          (e) => {
            console.error("Failed to save report:", e);
            toast.error(texts.saveFailed);
          },
        );
      }),
      onBackendEvent("ai-report-error", (p) => {
        if (!live || !sessionId.current || p.sessionId !== sessionId.current) return;
        finish();
        toast.error(p.error || texts.generateFailed);
      }),
    ];
    return () => {
      live = false;
      endSubscriptions(subs);
      if (frame.current !== null) cancelAnimationFrame(frame.current);
      frame.current = null;
    };
  }, [reportType, texts, loadHistory, loadStored, showBuffer]);

  const generate = useCallback(
    async (start: (sessionId: string) => Promise<unknown>) => {
      const id = randomUuid();
      sessionId.current = id;
      buffer.current = "";
      if (frame.current !== null) cancelAnimationFrame(frame.current);
      frame.current = null;
      setContent("");
      setStreaming(true);
      setGenerating(true);
      setSaved(false);
      try {
        await start(id);
      } catch (e) {
        if (sessionId.current !== id) return;
        setStreaming(false);
        setGenerating(false);
        toast.error(errorMessage(e) || texts.generateFailed);
      }
    },
    [texts],
  );

  return { content, streaming, generating, saved, history, generate };
}
