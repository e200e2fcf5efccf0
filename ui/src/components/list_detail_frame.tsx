// A list column beside its detail (Projects, Collections), folding below 1024 px as
// useFoldingColumns says: the list alone, or the detail with the page's title and a way back.
import type { ReactNode } from "react";
import { BackToList, FoldedPageTitle } from "@/components/ui";
import type { useFoldingColumns } from "@/hooks/use_folding_columns";
import { cn } from "@/lib/cn";

export interface ListDetailFrameProps {
  columns: ReturnType<typeof useFoldingColumns>;
  // The list column's name, its page's title once it is folded away, and its way back.
  listLabel: string;
  pageTitle: string;
  backLabel: string;
  // False while the detail holds something with a way out of its own (the detail panel).
  back?: boolean;
  list: ReactNode;
  // The detail.
  children: ReactNode;
  // Dialogs of the page, drawn beside the two columns.
  dialogs?: ReactNode;
}

export function ListDetailFrame({
  columns,
  listLabel,
  pageTitle,
  backLabel,
  back = true,
  list,
  children,
  dialogs,
}: ListDetailFrameProps) {
  return (
    <div className="flex h-full">
      <aside
        ref={columns.listRef}
        aria-label={listLabel}
        className={cn("shrink-0 flex-col border-r border-stone-200 bg-stone-50/60", columns.listClass)}
      >
        {list}
      </aside>
      <section
        className={cn("flex min-w-0 flex-1 flex-col overflow-y-auto", columns.listOnly && "hidden lg:flex")}
      >
        {columns.folded && <FoldedPageTitle>{pageTitle}</FoldedPageTitle>}
        {columns.folded && back && (
          <BackToList ref={columns.backRef} label={backLabel} onClick={columns.showList} />
        )}
        {children}
      </section>
      {dialogs}
    </div>
  );
}
