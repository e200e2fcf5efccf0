// The inbox: captured actions without a project and without a decided status, with the quick
// capture above them and the detail column beside them.
import { Inbox } from "lucide-react";
import { ActionsEmptyState } from "@/components/actions_unread";
import { ListPage, PageActionList } from "@/components/list_page";
import { QuickAddInput } from "@/components/quick_capture";
import { keyHint } from "@/lib/shortcuts";
import { selectInboxActions, useActionStore } from "@/stores";

const INFO = [
  { label: "作用", text: "收集所有尚未分配项目的新任务，统一在此处理" },
  { label: "逻辑", text: "仅显示无项目且状态为 inbox 的任务；分配项目后自动移出" },
  { label: "操作", text: "可快速添加任务、分配到项目、或直接标记为可行动" },
];

export default function InboxPage() {
  const actions = useActionStore(selectInboxActions);

  return (
    <ListPage
      icon={<Inbox className="size-5 text-amber-500" aria-hidden />}
      title="收件箱"
      info={INFO}
      subtitle={`${actions.length} 项待处理`}
      panel="column"
    >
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
    </ListPage>
  );
}
