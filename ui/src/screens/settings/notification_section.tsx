// Desktop notifications for waiting actions that fall due: one switch, stored as a setting.
import { Bell } from "lucide-react";
import { toast } from "sonner";
import { Switch, Card } from "@/components/ui";
import { requestNotificationPermission } from "@/hooks/notification_permission";
import { writeStoredSetting } from "@/ipc";
import { SectionHeading } from "./section_heading";

export function NotificationSection({
  enabled,
  onChange,
}: {
  enabled: boolean;
  onChange(on: boolean): void;
}) {
  const toggle = async () => {
    const next = !enabled;
    if (next && !(await requestNotificationPermission())) {
      toast.error("无法获取通知权限，请在系统设置中允许");
      return;
    }
    try {
      await writeStoredSetting("notificationsEnabled", next);
      onChange(next);
      toast.success(next ? "已开启通知" : "已关闭通知");
    } catch (e) {
      console.error("Failed to save setting:", e);
      toast.error("保存设置失败");
    }
  };
  return (
    <section>
      <SectionHeading>通知设置</SectionHeading>
      <Card className="flex items-center gap-4">
        <Bell className="size-5 shrink-0 text-amber-500" aria-hidden />
        <div className="min-w-0 flex-1">
          <p id="notify-label" className="text-sm font-medium text-stone-800">
            启用通知提醒
          </p>
          <p className="text-xs text-stone-500">当 Waiting 任务到期时发送系统通知</p>
        </div>
        <Switch aria-labelledby="notify-label" checked={enabled} onCheckedChange={() => void toggle()} />
      </Card>
    </section>
  );
}
