// The inbox: captured actions without a project and without a decided status, with the quick
// capture above them and the detail column beside them.
import { Inbox } from "lucide-react";
import { PageInfoPopover } from "@/components/action_row/page_info_popover";
import { ActionDetailPanel, DETAIL_COLUMN } from "@/components/detail_panel/action_detail_panel";
import { ActionsEmptyState } from "@/components/actions_unread";
import { PageActionList } from "@/components/list_page";
import { QuickAddInput } from "@/components/quick_capture/quick_add_input";
import { cn } from "@/lib/cn";
import { keyHint } from "@/lib/shortcuts";
import { selectInboxActions, useActionStore, useUiStore } from "@/stores";

const INFO = [
  { label: "作用", text: "收集所有尚未分配项目的新任务，统一在此处理" },
  { label: "逻辑", text: "仅显示无项目且状态为 inbox 的任务；分配项目后自动移出" },
  { label: "操作", text: "可快速添加任务、分配到项目、或直接标记为可行动" },
];

export default function InboxPage() {
  const actions = useActionStore(selectInboxActions);
  const panelOpen = useUiStore((s) => s.detailPanelOpen);

  return (
    <div className="relative flex h-full">
      <section className="min-w-0 flex-1 overflow-y-auto border-r border-stone-200 p-4 lg:p-6">
        <header className="mb-4">
          <div className="flex items-center gap-2">
            <h1 className="flex items-center gap-2 text-xl font-semibold text-stone-900">
              <Inbox className="size-5 text-amber-500" aria-hidden />
              收件箱
            </h1>
            <PageInfoPopover sections={INFO} />
          </div>
          <p className="mt-1 text-sm text-stone-500">{actions.length} 项待处理</p>
        </header>
        <div className="mb-4">
          <QuickAddInput placeholder="添加到收件箱..." showFullCreateButton />
        </div>
        {actions.length > 0 ? (
          <PageActionList aria-label="收件箱" actions={actions} />
        ) : (
          <ActionsEmptyState
            icon={<Inbox className="size-6" aria-hidden />}
            title="收件箱清空！"
            text={`全部处理完了。使用 ${keyHint("openQuickCapture")} 记录新想法。`}
          />
        )}
      </section>
      {/* In a small window the column shows only while an action is open. */}
      <div className={cn(DETAIL_COLUMN, !panelOpen && "max-lg:hidden")}>
        {panelOpen ? (
          <ActionDetailPanel />
        ) : (
          <div className="flex h-full items-center justify-center bg-stone-50 text-sm text-stone-400">
            选择一项来查看详情
          </div>
        )}
      </div>
    </div>
  );
}
