// When the action's reminders fired, newest first, five at a time; folded at first.
import { useEffect, useState } from "react";
import { History } from "lucide-react";
import { useReminderLogStore } from "@/stores";
import { Button } from "@/components/ui/button";
import { Disclosure } from "@/components/ui/disclosure";

const NONE: never[] = [];

export function ActionReminderLog({ actionId }: { actionId: number }) {
  const logs = useReminderLogStore((s) => s.actionLogs[actionId] ?? NONE);
  const total = useReminderLogStore((s) => s.actionLogsTotal[actionId] ?? 0);
  const hasMore = useReminderLogStore((s) => s.actionLogsHasMore[actionId] ?? false);
  const loading = useReminderLogStore((s) => s.actionLogsLoading[actionId] ?? false);
  const fetchActionLogs = useReminderLogStore((s) => s.fetchActionLogs);
  const loadMore = useReminderLogStore((s) => s.loadMoreActionLogs);
  const [open, setOpen] = useState(false);

  useEffect(() => {
    void fetchActionLogs(actionId, true);
  }, [actionId, fetchActionLogs]);

  if (total === 0 && !loading) return null;
  return (
    <div className="mt-3 border-t border-stone-100 pt-2">
      <Disclosure variant="link" open={open} onClick={() => setOpen((o) => !o)}>
        <History className="size-3.5" aria-hidden />
        提醒记录 ({total})
      </Disclosure>
      {open && (
        <div className="mt-1 space-y-0.5 pl-5">
          <ul aria-label="提醒记录">
            {logs.map((log) => {
              const [date = "", time = ""] = log.triggered_at.split(" ");
              return (
                <li key={log.id} className="flex items-center gap-2 text-xs text-stone-600">
                  <span>
                    {date} {time.slice(0, 5)}
                  </span>
                  <span className="text-green-600">✓</span>
                </li>
              );
            })}
          </ul>
          {hasMore && (
            <Button
              variant="quiet"
              size="xs"
              className="mt-1 w-full justify-center disabled:opacity-50"
              disabled={loading}
              onClick={() => void loadMore(actionId)}
            >
              {loading ? "加载中..." : "查看更多"}
            </Button>
          )}
        </div>
      )}
    </div>
  );
}
