// Stands in for a list's empty state while the actions could not be read: an empty list would
// claim that there is nothing, so the failure shows, with a way to read the list again.
import type { ComponentProps, ReactNode } from "react";
import { CircleAlert } from "lucide-react";
import { EmptyState } from "@/components/list_page";
import { Button } from "@/components/ui/button";
import { selectActionsUnread, useActionStore } from "@/stores";

export function ActionsRead({ children }: { children: ReactNode }) {
  const failure = useActionStore(selectActionsUnread);
  const reading = useActionStore((s) => !s.loaded && s.loading);
  const fetchActions = useActionStore((s) => s.fetchActions);
  if (reading) return null;
  if (failure === null) return children;
  return (
    <div role="alert" className="flex flex-col items-center py-16 text-center">
      <div className="mb-4 flex size-14 items-center justify-center rounded-full bg-red-50 text-red-500">
        <CircleAlert className="size-6" aria-hidden />
      </div>
      <p className="font-medium text-stone-700">无法读取任务列表</p>
      <p className="mt-1 max-w-md text-sm break-words text-stone-400">{failure}</p>
      <Button className="mt-4" size="sm" onClick={() => void fetchActions()}>
        重试
      </Button>
    </div>
  );
}

// The empty state of a list of actions, shown only once they were read.
export function ActionsEmptyState(props: ComponentProps<typeof EmptyState>) {
  return (
    <ActionsRead>
      <EmptyState {...props} />
    </ActionsRead>
  );
}
