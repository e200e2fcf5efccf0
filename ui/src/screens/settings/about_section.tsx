// The product, its version, a check for updates on demand and where to write to.
import { useState } from "react";
import { Check, Copy, RefreshCw } from "lucide-react";
import { toast } from "sonner";
import { Button } from "@/components/ui/button";
import { IconButton } from "@/components/ui/icon_button";
import { useVersionCheck } from "@/hooks/use_version_check";
import { cn } from "@/lib/cn";
import { SUPPORT_EMAIL } from "./settings_data";
import { SectionHeading } from "./section_heading";
import { Card } from "@/components/ui/card";

// `version` is the version text, or null while it is read, or "" when it could not be read.
export function AboutSection({ version }: { version: string | null }) {
  const { status, checkForUpdate } = useVersionCheck();
  const checking = status === "checking";
  const [copied, setCopied] = useState(false);

  const check = async () => {
    const result = await checkForUpdate(true);
    if (result.status === "latest") toast.success("已是最新版本");
    else if (result.status === "error") toast.error(`检查更新失败: ${result.message}`);
  };

  // The address is shown as text with a copy button: the opener takes only web addresses.
  const copyEmail = async () => {
    try {
      await navigator.clipboard.writeText(SUPPORT_EMAIL);
      setCopied(true);
      setTimeout(() => setCopied(false), 2000);
      toast.success("已复制到剪贴板");
    } catch {
      toast.error("复制失败");
    }
  };

  return (
    <section>
      <SectionHeading>关于</SectionHeading>
      <Card>
        <div className="flex items-center justify-between gap-4">
          <div>
            <p className="text-lg font-semibold text-stone-900">Kelmora</p>
            <p className="text-sm text-stone-500">
              {version === null ? "加载中..." : version === "" ? "未知版本" : `v${version}`}
            </p>
          </div>
          <Button disabled={checking} onClick={() => void check()}>
            <RefreshCw className={cn("size-4", checking && "animate-spin")} aria-hidden />
            {checking ? "检查中..." : "检查更新"}
          </Button>
        </div>
        <p className="mt-4 flex items-center gap-1 border-t border-stone-100 pt-4 text-sm text-stone-500">
          有问题或需求可以反馈至{" "}
          <span className="font-medium text-stone-700 select-all">{SUPPORT_EMAIL}</span>
          <IconButton
            label="复制邮箱地址"
            icon={
              copied ? <Check className="size-3.5" aria-hidden /> : <Copy className="size-3.5" aria-hidden />
            }
            onClick={() => void copyEmail()}
          />
        </p>
      </Card>
    </section>
  );
}
