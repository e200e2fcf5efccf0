// Backups: the folder, the schedule, a backup at once, the archives of the folder with restore
// at the next start and deletion, and the outcome of a scheduled backup while the section is open.
import { useEffect, useRef, useState } from "react";
import {
  Archive,
  CircleAlert,
  CircleCheck,
  CircleX,
  Clock,
  Cloud,
  HardDrive,
  LoaderCircle,
  Trash2,
  TriangleAlert,
} from "lucide-react";
import { toast } from "sonner";
import { Button, Card, ConfirmDialog, Segmented, Switch } from "@/components/ui";
import {
  createBackupNow,
  endSubscriptions,
  deleteBackup,
  detectCloudDirs,
  onBackendEvent,
  restoreFromBackup,
  revealBackupInFolder,
  selectBackupDirectory,
  type BackupResult,
  type CloudDir,
} from "@/ipc";
import { cn } from "@/lib/cn";
import { formatBytes, formatDateTime, formatRelativeTime, formatSeconds } from "@/lib/format";
import { useBackupStore, useDayStore } from "@/stores";
import { BACKUP_INTERVALS, BACKUP_KEEP_COUNTS, cloudBackupDir } from "./settings_data";
import { SectionHeading } from "./section_heading";

const failed = (message: string): BackupResult => ({
  success: false,
  message,
  backupPath: null,
  durationMs: 0,
  imageCount: 0,
});

export function BackupSettingsSection() {
  const isLoadingConfig = useBackupStore((s) => s.isLoadingConfig);
  const loadConfig = useBackupStore((s) => s.loadConfig);
  const reloadConfig = useBackupStore((s) => s.reloadConfig);
  const loadBackups = useBackupStore((s) => s.loadBackups);
  const [cloudDirs, setCloudDirs] = useState<CloudDir[]>([]);
  const [lastResult, setLastResult] = useState<BackupResult | null>(null);
  const manualRunning = useRef(false);

  useEffect(() => {
    let live = true;
    void loadConfig();
    void loadBackups();
    detectCloudDirs().then(
      (dirs) => live && setCloudDirs(dirs),
      () => {},
    );
    // A backup writes the time of the last backup into the settings: read them again, so that the
    // next change does not send the older time back.
    const afterBackup = () => {
      void loadBackups();
      void reloadConfig();
    };
    const subs = [
      onBackendEvent("backup-completed", (result) => {
        if (!live || manualRunning.current) return;
        setLastResult(result);
        afterBackup();
      }),
      onBackendEvent("backup-failed", ({ error }) => {
        if (!live || manualRunning.current) return;
        setLastResult(failed(error));
      }),
    ];
    return () => {
      live = false;
      endSubscriptions(subs);
    };
  }, [loadConfig, loadBackups, reloadConfig]);

  const backUpNow = async () => {
    const store = useBackupStore.getState();
    manualRunning.current = true;
    store.setBackingUp(true);
    setLastResult(null);
    try {
      setLastResult(await createBackupNow());
      void store.loadBackups();
      void store.reloadConfig();
    } catch (e) {
      setLastResult(failed(String(e)));
    } finally {
      manualRunning.current = false;
      store.setBackingUp(false);
    }
  };

  if (isLoadingConfig)
    return (
      <section>
        <SectionHeading>数据备份</SectionHeading>
        <Card>
          <div className="flex justify-center py-6">
            <LoaderCircle className="size-6 animate-spin text-stone-400" aria-label="加载中" />
          </div>
        </Card>
      </section>
    );

  return (
    <section className="space-y-4">
      <SectionHeading>数据备份</SectionHeading>
      <LocationCard cloudDirs={cloudDirs} />
      <ScheduleCard />
      <ManualCard lastResult={lastResult} onBackUp={() => void backUpNow()} />
      <HistoryCard />
    </section>
  );
}

function LocationCard({ cloudDirs }: { cloudDirs: CloudDir[] }) {
  const backupDir = useBackupStore((s) => s.config?.backupDir ?? null);
  const updateConfig = useBackupStore((s) => s.updateConfig);

  const choose = async () => {
    try {
      const path = await selectBackupDirectory();
      if (!path) return;
      await updateConfig({ backupDir: path });
      toast.success("备份目录已设置");
    } catch (e) {
      console.error("Failed to choose the backup folder:", e);
      // The reason says why a folder is refused (one inside the data folder's images, say).
      toast.error("选择目录失败", { description: String(e) });
    }
  };
  const chooseCloud = async (dir: CloudDir) => {
    try {
      await updateConfig({ backupDir: cloudBackupDir(dir.path) });
      toast.success(`已设置为 ${dir.name} 同步目录`);
    } catch {
      toast.error("设置云同步目录失败");
    }
  };

  return (
    <Card title="备份位置" icon={<HardDrive className="size-4 text-amber-500" aria-hidden />}>
      <div className="flex gap-2">
        <div
          aria-label="备份目录"
          className={cn(
            "min-w-0 flex-1 truncate rounded-md border border-stone-200 bg-stone-50 px-3 py-2 text-sm",
            backupDir ? "text-stone-700" : "text-stone-400",
          )}
          title={backupDir ?? undefined}
        >
          {backupDir || "未设置"}
        </div>
        <Button onClick={() => void choose()}>选择目录</Button>
      </div>
      {cloudDirs.length > 0 && (
        <div className="mt-3 rounded-lg border border-sky-100 bg-sky-50 p-3">
          <p className="mb-2 flex items-center gap-1.5 text-xs font-medium text-sky-700">
            <Cloud className="size-4" aria-hidden />
            检测到云同步目录
          </p>
          <div className="flex flex-wrap gap-2">
            {cloudDirs.map((d) => (
              <Button key={d.path} size="sm" onClick={() => void chooseCloud(d)}>
                {d.name}
              </Button>
            ))}
          </div>
        </div>
      )}
    </Card>
  );
}

function ScheduleCard() {
  const config = useBackupStore((s) => s.config);
  const updateConfig = useBackupStore((s) => s.updateConfig);
  const noDir = !config?.backupDir;
  // Drawn again every minute: the time since the last backup moves on.
  useDayStore((s) => s.minute);
  // Changes from this card fail silently: the shown values stay as the store holds them.
  const change = (changes: Parameters<typeof updateConfig>[0]) => void updateConfig(changes).catch(() => {});

  return (
    <Card title="自动备份" icon={<Clock className="size-4 text-amber-500" aria-hidden />}>
      <div className="flex items-center justify-between">
        <p className="text-xs text-amber-600">{noDir && "请先设置备份目录以启用自动备份"}</p>
        <Switch
          aria-label="自动备份"
          checked={!!config?.enabled}
          disabled={noDir}
          onCheckedChange={() => config && change({ enabled: !config.enabled })}
        />
      </div>
      <p className="mt-2 flex items-center gap-1.5 text-xs text-stone-500">
        <Clock className="size-3.5" aria-hidden />
        {config?.lastBackupAt ? `上次备份: ${formatRelativeTime(config.lastBackupAt)}` : "尚未备份"}
      </p>
      <div className="my-4 border-t border-stone-100" />
      <div className="space-y-4">
        <Segmented
          look="accent"
          caption
          label="备份频率"
          options={BACKUP_INTERVALS.map((i) => ({ value: i.hours, label: i.label }))}
          value={config?.intervalHours}
          onChoose={(intervalHours) => change({ intervalHours })}
        />
        <Segmented
          look="accent"
          caption
          label="最大保留份数"
          options={BACKUP_KEEP_COUNTS.map((n) => ({ value: n, label: String(n) }))}
          value={config?.maxBackups}
          onChoose={(maxBackups) => change({ maxBackups })}
        />
      </div>
    </Card>
  );
}

function ManualCard({ lastResult, onBackUp }: { lastResult: BackupResult | null; onBackUp(): void }) {
  const isBackingUp = useBackupStore((s) => s.isBackingUp);
  const noDir = useBackupStore((s) => !s.config?.backupDir);
  return (
    <Card title="手动备份" icon={<Archive className="size-4 text-amber-500" aria-hidden />}>
      <Button
        variant="primary"
        className="w-full justify-center"
        disabled={noDir || isBackingUp}
        onClick={onBackUp}
      >
        {isBackingUp && <LoaderCircle className="size-4 animate-spin" aria-hidden />}
        {isBackingUp ? "备份中..." : "立即备份"}
      </Button>
      {lastResult && (
        <div
          role="status"
          className={cn(
            "mt-3 flex items-start gap-2 rounded-lg border px-3 py-2 text-sm",
            lastResult.success
              ? "border-green-200 bg-green-50 text-green-700"
              : "border-red-200 bg-red-50 text-red-700",
          )}
        >
          {lastResult.success ? (
            <>
              <CircleCheck className="mt-0.5 size-4 shrink-0" aria-hidden />
              <div>
                <p className="font-medium">备份成功</p>
                <p className="text-xs opacity-80">
                  耗时 {formatSeconds(lastResult.durationMs)}
                  {lastResult.imageCount > 0 && ` / ${lastResult.imageCount} 张图片`}
                </p>
              </div>
            </>
          ) : (
            <>
              <CircleX className="mt-0.5 size-4 shrink-0" aria-hidden />
              <span className="break-words">{lastResult.message}</span>
            </>
          )}
        </div>
      )}
    </Card>
  );
}

function HistoryCard() {
  const backups = useBackupStore((s) => s.backups);
  const isLoadingBackups = useBackupStore((s) => s.isLoadingBackups);
  const isRestoring = useBackupStore((s) => s.isRestoring);
  const [restoreTarget, setRestoreTarget] = useState<string | null>(null);
  const [deleteTarget, setDeleteTarget] = useState<string | null>(null);
  const [deleting, setDeleting] = useState(false);

  const reveal = async (path: string) => {
    try {
      await revealBackupInFolder(path);
    } catch {
      toast.error("打开文件夹失败");
    }
  };

  const restore = async () => {
    const path = restoreTarget;
    setRestoreTarget(null);
    if (!path) return;
    const store = useBackupStore.getState();
    store.setRestoring(true);
    try {
      const result = await restoreFromBackup(path);
      if (result.success) toast.success("恢复成功，请手动重启应用以使更改生效");
      else toast.error(`恢复失败: ${result.message}`);
    } catch (e) {
      toast.error(`恢复失败: ${String(e)}`);
    } finally {
      store.setRestoring(false);
    }
  };

  const remove = async () => {
    const path = deleteTarget;
    setDeleteTarget(null);
    if (!path) return;
    setDeleting(true);
    try {
      await deleteBackup(path);
      await useBackupStore.getState().loadBackups();
      toast.success("备份已删除");
    } catch (e) {
      toast.error(`删除失败: ${String(e)}`);
    } finally {
      setDeleting(false);
    }
  };

  return (
    <Card title="备份历史" icon={<HardDrive className="size-4 text-amber-500" aria-hidden />}>
      {isLoadingBackups ? (
        <div className="flex justify-center py-4">
          <LoaderCircle className="size-5 animate-spin text-stone-400" aria-label="加载中" />
        </div>
      ) : backups.length === 0 ? (
        <div className="flex flex-col items-center gap-2 py-6 text-stone-400">
          <Archive className="size-8" aria-hidden />
          <p className="text-sm">暂无备份记录</p>
        </div>
      ) : (
        <ul aria-label="备份文件" className="max-h-80 space-y-2 overflow-y-auto">
          {backups.map((b) => (
            <li
              key={b.path}
              aria-label={b.filename}
              className="flex items-center gap-3 rounded-lg border border-stone-100 px-3 py-2"
            >
              <div className="min-w-0 flex-1">
                <p className="flex items-center gap-1.5 text-sm text-stone-800">
                  {b.isValid ? (
                    <CircleCheck className="size-4 shrink-0 text-green-500" aria-label="有效" />
                  ) : (
                    <CircleAlert className="size-4 shrink-0 text-amber-500" aria-label="无效备份" />
                  )}
                  <span className="truncate">{b.filename}</span>
                  {!b.isValid && (
                    <span className="shrink-0 rounded bg-amber-100 px-1.5 text-[11px] text-amber-700">
                      无效
                    </span>
                  )}
                </p>
                <p className="mt-0.5 text-xs text-stone-400">
                  {formatDateTime(b.createdAt)} | {formatBytes(b.size)}
                  {b.imageCount !== null && b.imageCount > 0 && ` | ${b.imageCount} 张图片`}
                </p>
              </div>
              <div className="flex shrink-0 gap-1">
                <Button size="sm" variant="ghost" onClick={() => void reveal(b.path)}>
                  打开
                </Button>
                {b.isValid && (
                  <Button
                    size="sm"
                    variant="ghost"
                    disabled={isRestoring}
                    onClick={() => setRestoreTarget(b.path)}
                  >
                    恢复
                  </Button>
                )}
                <Button
                  size="sm"
                  variant="ghost"
                  disabled={deleting}
                  onClick={() => setDeleteTarget(b.path)}
                  className="text-red-600 hover:bg-red-50 hover:text-red-700"
                >
                  删除
                </Button>
              </div>
            </li>
          ))}
        </ul>
      )}
      <ConfirmDialog
        open={restoreTarget !== null}
        icon={<TriangleAlert className="size-5 text-amber-500" aria-hidden />}
        title="确认恢复"
        text="恢复将替换当前数据库和图片，应用需要重启。确定继续？"
        confirm="确认恢复"
        onCancel={() => setRestoreTarget(null)}
        onConfirm={() => void restore()}
      />
      <ConfirmDialog
        open={deleteTarget !== null}
        icon={<Trash2 className="size-5 text-red-500" aria-hidden />}
        title="确认删除"
        text="此操作不可撤销，确定要删除这个备份文件吗？"
        confirm="确认删除"
        danger
        onCancel={() => setDeleteTarget(null)}
        onConfirm={() => void remove()}
      />
    </Card>
  );
}
