// Collections: named, coloured groups of projects, in the user's order, with the detail of the
// selected one.
import { useEffect, useMemo, useState } from "react";
import { Layers, Plus } from "lucide-react";
import { ownKeysOnly, SortableFrame, SortableItem } from "@/components/action_row";
import { ListDetailFrame } from "@/components/list_detail_frame";
import { Button } from "@/components/ui";
import { useFoldingColumns } from "@/hooks/use_folding_columns";
import type { Collection } from "@/ipc";
import { cn } from "@/lib/cn";
import { paletteColor } from "@/lib/palette";
import { useActionStore, useCollectionStore, useProjectStore } from "@/stores";
import { CollectionDetail } from "./collection_detail";
import { CollectionEditorDialog } from "./collection_editor_dialog";
import { projectCountOf } from "./collection_counts";

export default function CollectionsPage() {
  const collections = useCollectionStore((s) => s.collections);
  const fetchCollections = useCollectionStore((s) => s.fetchCollections);
  const reorderCollections = useCollectionStore((s) => s.reorderCollections);
  const projects = useProjectStore((s) => s.projects);
  const fetchProjects = useProjectStore((s) => s.fetchProjects);
  const fetchActions = useActionStore((s) => s.fetchActions);
  const [selectedId, setSelectedId] = useState<number | null>(null);
  const [editorOpen, setEditorOpen] = useState(false);

  useEffect(() => {
    void fetchCollections();
    void fetchProjects();
    void fetchActions();
  }, [fetchCollections, fetchProjects, fetchActions]);

  const selected = collections.find((c) => c.id === selectedId) ?? null;
  // A deleted collection takes the selection with it.
  useEffect(() => {
    if (selectedId !== null && !selected) setSelectedId(null);
  }, [selectedId, selected]);

  const columns = useFoldingColumns(selected !== null);
  const select = (id: number) => {
    setSelectedId(id);
    columns.chosen();
  };

  const counts = useMemo(
    () => new Map(collections.map((c) => [c.id, projectCountOf(projects, c.id)])),
    [collections, projects],
  );

  return (
    <ListDetailFrame
      columns={columns}
      listLabel="项目集列表"
      pageTitle="项目集"
      backLabel="返回项目集列表"
      list={
        <>
          <div className="space-y-3 border-b border-stone-200 p-4">
            <h1 className="flex items-center gap-2 text-base font-semibold text-stone-800">
              <Layers className="size-5 text-amber-500" aria-hidden />
              项目集
            </h1>
            <Button
              variant="primary"
              className="w-full justify-center gap-1.5 rounded-lg"
              onClick={() => setEditorOpen(true)}
            >
              <Plus className="size-4" aria-hidden />
              新建项目集
            </Button>
          </div>
          <div className="min-h-0 flex-1 overflow-y-auto p-2">
            {collections.length === 0 ? (
              <p className="px-3 py-8 text-center text-sm text-stone-400">暂无项目集</p>
            ) : (
              <SortableFrame
                items={collections}
                onReorder={(activeId, overId) => void reorderCollections(activeId, overId)}
                overlay={(dragged) => (
                  <div className="rounded-lg bg-white shadow-lg">
                    <CollectionListItem
                      collection={dragged}
                      count={counts.get(dragged.id) ?? 0}
                      selected={false}
                    />
                  </div>
                )}
              >
                <ul aria-label="项目集列表" className="space-y-1">
                  {collections.map((c) => (
                    <SortableCollection
                      key={c.id}
                      collection={c}
                      count={counts.get(c.id) ?? 0}
                      selected={c.id === selectedId}
                      onSelect={() => select(c.id)}
                    />
                  ))}
                </ul>
              </SortableFrame>
            )}
          </div>
        </>
      }
      dialogs={<CollectionEditorDialog open={editorOpen} onClose={() => setEditorOpen(false)} />}
    >
      {selected ? (
        <div className="min-h-0 flex-1">
          <CollectionDetail collection={selected} />
        </div>
      ) : (
        <div className="flex h-full flex-col items-center justify-center gap-3 text-stone-400">
          <Layers className="size-10" aria-hidden />
          <p className="text-sm">选择一个项目集查看详情</p>
        </div>
      )}
    </ListDetailFrame>
  );
}

function SortableCollection({
  collection,
  count,
  selected,
  onSelect,
}: {
  collection: Collection;
  count: number;
  selected: boolean;
  onSelect(): void;
}) {
  return (
    <SortableItem id={collection.id} label={collection.name}>
      {(handle) => (
        <div {...ownKeysOnly(handle)}>
          <CollectionListItem collection={collection} count={count} selected={selected} onSelect={onSelect} />
        </div>
      )}
    </SortableItem>
  );
}

function CollectionListItem({
  collection,
  count,
  selected,
  onSelect,
}: {
  collection: Collection;
  count: number;
  selected: boolean;
  onSelect?: () => void;
}) {
  return (
    <button
      type="button"
      onClick={onSelect}
      aria-current={selected ? "true" : undefined}
      className={cn(
        "flex w-full items-center gap-2.5 rounded-lg border px-3 py-2 text-left text-sm transition-colors",
        selected
          ? "border-amber-300 bg-amber-50 text-amber-800"
          : "border-transparent text-stone-700 hover:bg-stone-100",
      )}
    >
      <span className={cn("size-3 shrink-0 rounded-full", paletteColor(collection.color).bg)} aria-hidden />
      <span className={cn("min-w-0 flex-1 truncate", selected && "font-medium")} title={collection.name}>
        {collection.name}
      </span>
      <span className="shrink-0 text-xs text-stone-400">{count}</span>
    </button>
  );
}
