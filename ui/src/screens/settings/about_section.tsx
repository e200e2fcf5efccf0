// The product, its version, a check for updates on demand and where to write to.
import type { MouseEvent } from "react";
import { RefreshCw } from "lucide-react";
import { toast } from "sonner";
import { Button, Card } from "@/components/ui";
import { useVersionCheck } from "@/hooks/use_version_check";
import { openReference } from "@/ipc";
import { cn } from "@/lib/cn";
import { errorMessage } from "@/lib/error_text";
import { SUPPORT_EMAIL } from "./settings_data";
import { SectionHeading } from "./section_heading";

// `version` is the version text, or null while it is read, or "" when it could not be read.
export function AboutSection({ version }: { version: string | null }) {
  const { status, checkForUpdate } = useVersionCheck();
  const checking = status === "checking";

  const check = async () => {
    const result = await checkForUpdate(true);
    if (result.status === "latest") toast.success("已是最新版本");
    else if (result.status === "error") toast.error(`检查更新失败: ${result.message}`);
  };

  // The mail link goes to the system's opener, as a reference's link does (the page itself never
  // leaves its origin, and the web-address opener takes no "mailto:").
  const writeMail = (e: MouseEvent<HTMLAnchorElement>) => {
    e.preventDefault();
    openReference({
      id: 0,
      action_id: 0,
      ref_type: "url",
      path: `mailto:${SUPPORT_EMAIL}`,
      title: null,
      created_at: "",
    }).catch((err) => toast.error(`打开失败: ${errorMessage(err)}`));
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
        <p className="mt-4 border-t border-stone-100 pt-4 text-sm text-stone-500">
          有问题或需求可以反馈至{" "}
          <a
            href={`mailto:${SUPPORT_EMAIL}`}
            onClick={writeMail}
            className="font-medium text-amber-600 underline-offset-2 hover:underline"
          >
            {SUPPORT_EMAIL}
          </a>
        </p>
      </Card>
    </section>
  );
}
