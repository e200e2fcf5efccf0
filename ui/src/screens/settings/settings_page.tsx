// Settings: notifications, the AI service, backups, the release notes and the about card, one
// section at a time.
import { useEffect, useState, type ComponentType } from "react";
import { Bell, Bot, FileText, HardDrive, Info, Settings, type LucideProps } from "lucide-react";
import { toast } from "sonner";
import { getAppVersion, getChangelog, readStoredSetting, type ChangelogEntry } from "@/ipc";
import { AboutSection } from "./about_section";
import { AiSettingsSection } from "./ai_settings_section";
import { BackupSettingsSection } from "./backup_settings_section";
import { ChangelogSection } from "./changelog_section";
import { NotificationSection } from "./notification_section";
import type { SettingsSectionKey } from "./settings_data";
import { Button } from "@/components/ui";

const SETTINGS_SECTIONS: readonly {
  key: SettingsSectionKey;
  label: string;
  icon: ComponentType<LucideProps>;
}[] = [
  { key: "notification", label: "通知", icon: Bell },
  { key: "ai", label: "AI 配置", icon: Bot },
  { key: "backup", label: "数据备份", icon: HardDrive },
  { key: "changelog", label: "更新记录", icon: FileText },
  { key: "about", label: "关于", icon: Info },
];

export default function SettingsPage() {
  const [section, setSection] = useState<SettingsSectionKey>("notification");
  const [loading, setLoading] = useState(true);
  const [notificationsEnabled, setNotificationsEnabled] = useState(true);
  // null while it is read; "" when it could not be read.
  const [version, setVersion] = useState<string | null>(null);
  const [changelog, setChangelog] = useState<ChangelogEntry[]>([]);
  const [changelogLoading, setChangelogLoading] = useState(false);

  useEffect(() => {
    let live = true;
    readStoredSetting("notificationsEnabled")
      .then(
        (on) => live && setNotificationsEnabled(on),
        (e) => console.error("Failed to load settings:", e),
      )
      .finally(() => live && setLoading(false));
    getAppVersion().then(
      (v) => live && setVersion(v),
      (e) => {
        console.error("Failed to load app version:", e);
        if (live) setVersion("");
      },
    );
    return () => {
      live = false;
    };
  }, []);

  const loadChangelog = () => {
    setChangelogLoading(true);
    getChangelog()
      .then(setChangelog, (e) => {
        console.error("Failed to load changelog:", e);
        toast.error("加载更新记录失败");
      })
      .finally(() => setChangelogLoading(false));
  };

  if (loading) return <p className="p-6 text-sm text-stone-400">加载中...</p>;

  return (
    <div className="flex h-full">
      <nav className="w-[200px] shrink-0 border-r border-stone-200 bg-stone-50/60 p-4" aria-label="设置分类">
        <h1 className="mb-4 flex items-center gap-2 text-base font-semibold text-stone-800">
          <Settings className="size-5 text-amber-500" aria-hidden />
          设置
        </h1>
        <ul className="space-y-1">
          {SETTINGS_SECTIONS.map(({ key, label, icon: Icon }) => (
            <li key={key}>
              <Button
                variant="nav"
                size="item"
                selected={section === key}
                aria-current={section === key ? "page" : undefined}
                onClick={() => {
                  setSection(key);
                  if (key === "changelog") loadChangelog();
                }}
              >
                <Icon className="size-4" aria-hidden />
                {label}
              </Button>
            </li>
          ))}
        </ul>
      </nav>
      <div className="min-w-0 flex-1 overflow-y-auto">
        <div className="max-w-2xl p-6">
          {section === "notification" && (
            <NotificationSection enabled={notificationsEnabled} onChange={setNotificationsEnabled} />
          )}
          {section === "ai" && <AiSettingsSection />}
          {section === "backup" && <BackupSettingsSection />}
          {section === "changelog" && <ChangelogSection entries={changelog} loading={changelogLoading} />}
          {section === "about" && <AboutSection version={version} />}
        </div>
      </div>
    </div>
  );
}
