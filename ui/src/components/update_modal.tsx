// The update dialog: the offer with its release notes, the download's progress, the installation
// and a failure, by the update flow's status.
import { useEffect, useState, type ReactNode } from "react";
import { Dialog as D } from "radix-ui";
import { CircleAlert, Clock, Download, LoaderCircle, RefreshCw, SkipForward, X } from "lucide-react";
import { Button } from "@/components/ui/button";
import { isWindows } from "@/hooks/update_flow";
import { cn } from "@/lib/cn";
import { formatTransferSize } from "@/lib/format";
import type { UpdateInfo, UpdateProgress, UpdateStatus } from "@/stores/update_store";

export interface UpdateModalProps {
  open: boolean;
  updateInfo: UpdateInfo | null;
  status: UpdateStatus;
  progress: UpdateProgress;
  errorMessage: string | null;
  onStart(): void;
  onSkip(): void;
  onRemindLater(): void;
  onClose(): void;
  onRetry(): void;
}

function useIsWindows(): boolean {
  const [windows, setWindows] = useState(false);
  useEffect(() => {
    let live = true;
    isWindows().then(
      (w) => live && setWindows(w),
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);
  return windows;
}

export function UpdateModal(props: UpdateModalProps) {
  const { open, updateInfo, status, progress, errorMessage } = props;
  const windows = useIsWindows();
  if (!updateInfo) return null;
  const busy = status === "downloading" || status === "installing";

  let header: { tone: string; icon: ReactNode; title: string; version: boolean };
  let body: ReactNode;
  if (status === "downloading") {
    header = {
      tone: "from-amber-500 to-orange-500",
      icon: <LoaderCircle className="size-6 animate-spin" aria-hidden />,
      title: "正在下载",
      version: true,
    };
    body = (
      <div className="space-y-3">
        <div className="flex items-center justify-between text-sm">
          <span className="font-medium text-stone-800">{progress.percent}%</span>
          <span className="text-stone-500">
            {formatTransferSize(progress.downloaded)}
            {progress.total !== null && ` / ${formatTransferSize(progress.total)}`}
          </span>
        </div>
        <div
          className="h-2 overflow-hidden rounded-full bg-stone-100"
          role="progressbar"
          aria-label="下载进度"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={progress.percent}
        >
          <div
            className="h-full rounded-full bg-gradient-to-r from-amber-500 to-orange-500 transition-[width] duration-300"
            style={{ width: `${progress.percent}%` }}
          />
        </div>
        <p className="text-xs text-stone-500">
          {windows ? "请勿关闭应用，下载完成后将自动关闭并安装更新" : "请勿关闭应用，下载完成后将自动安装"}
        </p>
      </div>
    );
  } else if (status === "installing") {
    header = {
      tone: "from-amber-600 to-orange-600",
      icon: <LoaderCircle className="size-6 animate-spin" aria-hidden />,
      title: "正在安装",
      version: true,
    };
    body = (
      <p className="text-sm text-stone-600">
        {windows ? "应用即将关闭，安装完成后将自动启动新版本" : "安装完成后应用将自动重启"}
      </p>
    );
  } else if (status === "error") {
    header = {
      tone: "from-red-500 to-orange-500",
      icon: <CircleAlert className="size-6" aria-hidden />,
      title: "更新失败",
      version: false,
    };
    body = (
      <div className="space-y-4">
        <p className="rounded-lg border border-red-200 bg-red-50 px-3 py-2 text-sm break-words text-red-700">
          {errorMessage || "未知错误"}
        </p>
        <div className="flex gap-2">
          <FlowButton onClick={props.onRetry} tone="primary">
            <RefreshCw className="size-4" aria-hidden />
            重试
          </FlowButton>
          <FlowButton onClick={props.onClose}>关闭</FlowButton>
        </div>
      </div>
    );
  } else {
    header = {
      tone: "from-amber-500 to-orange-500",
      icon: <Download className="size-6" aria-hidden />,
      title: "发现新版本",
      version: true,
    };
    body = (
      <div className="space-y-4">
        <div>
          <h3 className="mb-1.5 text-sm font-medium text-stone-700">更新内容</h3>
          <div className="max-h-40 overflow-y-auto rounded-lg bg-stone-50 px-3 py-2 text-sm whitespace-pre-wrap text-stone-600">
            {updateInfo.notes}
          </div>
        </div>
        <FlowButton onClick={props.onStart} tone="primary" wide>
          <Download className="size-4" aria-hidden />
          立即更新
        </FlowButton>
        <div className="flex gap-2">
          <FlowButton onClick={props.onRemindLater}>
            <Clock className="size-4" aria-hidden />
            稍后提醒
          </FlowButton>
          <FlowButton onClick={props.onSkip}>
            <SkipForward className="size-4" aria-hidden />
            跳过此版本
          </FlowButton>
        </div>
      </div>
    );
  }

  const closable = !busy && status !== "error";
  return (
    <D.Root open={open} onOpenChange={(next) => !next && !busy && props.onClose()}>
      <D.Portal>
        <D.Overlay className="fixed inset-0 z-50 bg-black/50" />
        <D.Content
          className="fixed top-1/2 left-1/2 z-50 max-h-[calc(100vh-2rem)] w-[calc(100vw-2rem)] max-w-md -translate-x-1/2 -translate-y-1/2 overflow-x-hidden overflow-y-auto rounded-2xl bg-white shadow-2xl focus:outline-none"
          onEscapeKeyDown={(e) => busy && e.preventDefault()}
          onPointerDownOutside={(e) => busy && e.preventDefault()}
          onInteractOutside={(e) => busy && e.preventDefault()}
        >
          <div className={cn("relative bg-gradient-to-r px-6 py-5 text-white", header.tone)}>
            <div className="flex items-center gap-3">
              <span className="flex size-11 items-center justify-center rounded-full bg-white/20">
                {header.icon}
              </span>
              <div>
                <D.Title className="text-lg font-semibold">{header.title}</D.Title>
                {header.version && <p className="text-sm text-white/85">v{updateInfo.version}</p>}
              </div>
            </div>
            {closable && (
              <Button
                variant="on-color"
                size="icon-sm"
                aria-label="关闭"
                onClick={props.onClose}
                className="absolute top-3 right-3"
              >
                <X className="size-4" aria-hidden />
              </Button>
            )}
          </div>
          <div className="px-6 py-5">{body}</div>
        </D.Content>
      </D.Portal>
    </D.Root>
  );
}

function FlowButton({
  children,
  onClick,
  tone = "plain",
  wide = false,
}: {
  children: ReactNode;
  onClick(): void;
  tone?: "primary" | "plain";
  wide?: boolean;
}) {
  return (
    <Button
      variant={tone === "primary" ? "gradient" : "secondary"}
      size="block"
      onClick={onClick}
      className={cn("flex-1 justify-center gap-1.5 rounded-lg", wide && "w-full")}
    >
      {children}
    </Button>
  );
}
