// Dump mode: free text goes to the AI, task rows stream back one by one, can be edited and are
// saved together.
import { useCallback, useEffect, useRef, useState } from "react";
import { Loader2, RotateCcw, Sparkles } from "lucide-react";
import { toast } from "sonner";
import { Button } from "@/components/ui/button";
import { Textarea } from "@/components/ui/input";
import {
  type CreateActionInput,
  aiParseDumpStream,
  batchCreateActions,
  endSubscriptions,
  changeActionStatus,
  onBackendEvent,
} from "@/ipc";
import { cn } from "@/lib/cn";
import { todayUtc } from "@/lib/dates";
import {
  type DumpRow,
  appendRow,
  newSaveProgress,
  recordCreated,
  removeRow,
  replaceRow,
  rowsToCreate,
  savableRows,
  toCreateInput,
  waitingStepsLeft,
} from "@/lib/dump_items";
import { errorMessage } from "@/lib/error_text";
import { SHORTCUTS, keyHint, matchesShortcut } from "@/lib/shortcuts";
import { randomUuid } from "@/lib/uuid";
import { listedProjects, useActionStore, usePersonStore, useProjectStore } from "@/stores";
import { DumpItemCard } from "./dump_item_card";

export function DumpCapture({ onSuccess }: { onSuccess: () => void }) {
  const projects = useProjectStore((s) => s.projects);
  const fetchActions = useActionStore((s) => s.fetchActions);
  const [text, setText] = useState("");
  const [parsing, setParsing] = useState(false);
  const [rows, setRows] = useState<DumpRow[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const persons = usePersonStore((s) => s.persons);
  // The parse whose events count; events of any other session belong to an abandoned parse.
  const session = useRef("");
  const nextKey = useRef(0);
  // What the current rows' save has done so far, so a retry never creates a row twice.
  const progress = useRef(newSaveProgress());
  const savingNow = useRef(false);
  const subscribed = useRef<Promise<unknown>>(Promise.resolve());
  const area = useRef<HTMLTextAreaElement>(null);
  // Stable, so that a row arriving draws only its own card.
  const updateRow = useCallback(
    (index: number, r: DumpRow) => setRows((list) => replaceRow(list, index, r)),
    [],
  );
  const dropRow = useCallback((index: number) => setRows((list) => removeRow(list, index)), []);

  useEffect(() => {
    void usePersonStore.getState().fetchPersons(false);
    area.current?.focus();

    const subs = [
      onBackendEvent("dump-parse-item", (p) => {
        if (p.sessionId !== session.current) return;
        const key = nextKey.current++;
        setRows((r) => appendRow(r, p.item, key));
      }),
      onBackendEvent("dump-parse-done", (p) => {
        if (p.sessionId !== session.current) return;
        setParsing(false);
        if (p.total === 0) toast.info("未从文本中识别出任务");
      }),
      onBackendEvent("dump-parse-error", (p) => {
        if (p.sessionId !== session.current) return;
        setParsing(false);
        setError(p.error);
        toast.error(`AI 解析失败: ${p.error}`);
      }),
    ];
    subscribed.current = Promise.allSettled(subs);
    return () => {
      // Leaving the mode abandons a running parse.
      session.current = "";
      endSubscriptions(subs);
    };
  }, []);

  const resetRows = () => {
    setRows([]);
    progress.current = newSaveProgress();
  };

  const parse = async () => {
    const trimmed = text.trim();
    if (!trimmed) return;
    setParsing(true);
    setError(null);
    resetRows();
    const sid = randomUuid();
    session.current = sid;
    const offered = listedProjects(projects).filter((p) => p.status === "active" || p.status === "pending");
    try {
      // The events must be listened to before the stream starts.
      await subscribed.current;
      await aiParseDumpStream(
        {
          text: trimmed,
          projects: offered.map((p) => ({ id: p.id, name: p.name, description: p.description })),
          persons: persons.map((p) => ({ id: p.id, name: p.name })),
          today: todayUtc(),
        },
        sid,
      );
    } catch (e) {
      if (session.current !== sid) return;
      setParsing(false);
      setError(errorMessage(e));
      toast.error(`AI 解析失败: ${errorMessage(e)}`);
    }
  };

  // Rows without a title are marked on their card and never saved; the others are.
  const savable = savableRows(rows);

  const save = async () => {
    // While a parse runs the rows are not complete yet, and the save button is not shown.
    if (savingNow.current || parsing || savable.length === 0) return;
    savingNow.current = true;
    setSaving(true);
    const done = progress.current;
    try {
      const batch = rowsToCreate(rows, done);
      if (batch.length > 0) {
        // The AI's texts go as they came; the backend refuses what it cannot read.
        const created = await batchCreateActions(batch.map(toCreateInput) as CreateActionInput[]);
        recordCreated(
          done,
          batch,
          created.map((a) => a.id),
        );
      }
      for (const step of waitingStepsLeft(rows, done)) {
        await changeActionStatus(step.actionId, { status: "waiting", waiting_for_person_id: step.personId });
        done.waitingSet.add(step.key);
      }
      await fetchActions();
      toast.success(`已创建 ${savable.length} 条任务`);
      onSuccess();
    } catch (e) {
      // What was created stays; the lists show it, and the next press retries only the rest.
      if (done.created.size > 0) void fetchActions();
      toast.error(`保存失败: ${String(e)}`);
    } finally {
      savingNow.current = false;
      setSaving(false);
    }
  };

  const actions = useRef({ parse, save });
  actions.current = { parse, save };
  const state = useRef({ rows, parsing });
  state.current = { rows, parsing };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (matchesShortcut(e, SHORTCUTS.saveDump)) {
        e.preventDefault();
        void actions.current.save();
      } else if (matchesShortcut(e, SHORTCUTS.parseDump)) {
        e.preventDefault();
        if (state.current.rows.length === 0 && !state.current.parsing) void actions.current.parse();
      }
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, []);

  const hasResults = rows.length > 0 || parsing;
  return (
    <div className="flex min-h-0 flex-col gap-3">
      <Textarea
        ref={area}
        aria-label="倾倒"
        value={text}
        disabled={parsing}
        placeholder={"把你脑子里的想法都倒出来...\n例如：明天给王老师回邮件，周五前交报告，买牛奶"}
        onChange={(e) => {
          setText(e.target.value);
          if (rows.length > 0 || error !== null) {
            resetRows();
            setError(null);
          }
        }}
        className={cn(
          "shrink-0 resize-y",
          hasResults ? "min-h-[60px] max-h-[80px]" : "min-h-[100px] max-h-[200px]",
        )}
      />
      <div className="flex items-center gap-2">
        <Button variant="primary" onClick={() => void parse()} disabled={parsing || !text.trim()}>
          {parsing ? (
            <Loader2 className="size-4 animate-spin" aria-hidden />
          ) : (
            <Sparkles className="size-4" aria-hidden />
          )}
          {parsing ? "解析中..." : "AI 解析"}
          {!parsing && (
            <kbd aria-hidden className="text-xs opacity-70">
              {keyHint("parseDump")}
            </kbd>
          )}
        </Button>
        {error !== null && !parsing && (
          <Button onClick={() => void parse()}>
            <RotateCcw className="size-4" aria-hidden />
            重新解析
          </Button>
        )}
      </div>
      {hasResults && (
        <section aria-label="解析结果" className="flex min-h-0 flex-col gap-2">
          <h3 className="text-xs font-medium text-stone-500">
            {parsing ? "解析中..." : "解析结果"} ({rows.length} 条)
          </h3>
          <ul className="max-h-[240px] min-h-0 space-y-2 overflow-y-auto">
            {rows.map((row, i) => (
              <DumpItemCard
                key={row.key}
                row={row}
                index={i}
                projects={projects}
                persons={persons}
                onUpdate={updateRow}
                onRemove={dropRow}
              />
            ))}
          </ul>
          {parsing && rows.length === 0 && (
            <p className="flex items-center gap-2 text-sm text-stone-500">
              <Loader2 className="size-4 animate-spin" aria-hidden />
              等待 AI 返回...
            </p>
          )}
        </section>
      )}
      {rows.length > 0 && !parsing && (
        <Button
          variant="primary"
          className="w-full justify-center"
          onClick={() => void save()}
          disabled={saving || savable.length === 0}
        >
          {saving ? "保存中..." : `全部保存 (${savable.length})`}
          {!saving && (
            <kbd aria-hidden className="text-xs opacity-70">
              {keyHint("saveDump")}
            </kbd>
          )}
        </Button>
      )}
    </div>
  );
}
