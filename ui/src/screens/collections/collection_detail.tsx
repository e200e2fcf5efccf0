// The selected collection: its name, colour and description in place, the action numbers over
// its projects, and its project list with adding and removing.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { useNavigate } from "react-router";
import { Check, Plus, Trash2, X } from "lucide-react";
import { toast } from "sonner";
import { ColorPicker } from "@/components/color_picker";
import { Button, IconButton, OPENS, Tooltip, openerName } from "@/components/ui";
import { useInlineEdit } from "@/hooks/use_inline_edit";
import { getCollectionStats, type Collection, type CollectionStats, type UpdateCollectionInput } from "@/ipc";
import { cn } from "@/lib/cn";
import { paletteColor } from "@/lib/palette";
import { nameToSave, noteToSave } from "@/lib/text_edits";
import { useActionStore, useCollectionStore, useProjectStore } from "@/stores";
import {
  STAT_ENTRIES,
  addableProjects,
  openActionCount,
  projectStatusLabel,
  projectsOf,
} from "./collection_counts";

export function CollectionDetail({ collection }: { collection: Collection }) {
  const updateCollection = useCollectionStore((s) => s.updateCollection);
  const deleteCollection = useCollectionStore((s) => s.deleteCollection);
  const projects = useProjectStore((s) => s.projects);
  const actions = useActionStore((s) => s.actions);

  const members = useMemo(() => projectsOf(projects, collection.id), [projects, collection.id]);
  const memberKey = members.map((p) => p.id).join(",");
  const stats = useCollectionStats(collection.id, memberKey);
  // A change of the record puts the stored texts back and closes both editors.
  const editKey = `${collection.id}:${collection.name}:${collection.description ?? ""}`;

  const save = async (input: UpdateCollectionInput) => {
    try {
      await updateCollection(collection.id, input);
    } catch (e) {
      console.error("Failed to update collection:", e);
      toast.error("更新失败");
    }
  };

  const remove = async () => {
    if (!window.confirm(`确定要删除项目集「${collection.name}」吗？其中的项目不会被删除。`)) return;
    try {
      await deleteCollection(collection.id);
      toast.success("项目集已删除");
    } catch (e) {
      console.error("Failed to delete collection:", e);
      toast.error("删除失败");
    }
  };

  return (
    <div className="h-full overflow-y-auto">
      <div className="mx-auto max-w-3xl space-y-6 p-6">
        <section className="rounded-xl border border-stone-200 bg-white p-5 shadow-sm">
          <div className="flex items-center gap-3">
            <ColorPicker value={collection.color || "blue"} onChange={(color) => void save({ color })} />
            <NameEditor key={editKey} name={collection.name} onSave={(name) => save({ name })} />
            <IconButton
              label="删除项目集"
              icon={<Trash2 className="size-4" aria-hidden />}
              onClick={() => void remove()}
              className="hover:bg-red-50 hover:text-red-600"
            />
          </div>
          <DescriptionEditor
            key={editKey}
            description={collection.description}
            onSave={(description) => save({ description })}
          />
          <div className="mt-4 flex flex-wrap items-center gap-x-4 gap-y-1 text-sm text-stone-500">
            <span>
              <span className="font-medium text-stone-700">{members.length}</span> 个项目
            </span>
            {stats &&
              STAT_ENTRIES.filter((e) => stats.action_stats[e.key] > 0).map((e) => (
                <span key={e.key} className="flex items-center gap-1.5">
                  <span className={cn("size-2 rounded-full", e.dot)} aria-hidden />
                  <span className="font-medium text-stone-700">{stats.action_stats[e.key]}</span>
                  {e.label}
                </span>
              ))}
          </div>
        </section>
        <ProjectList collectionId={collection.id} members={members} actions={actions} />
      </div>
    </div>
  );
}

// The statistics of the latest request; an older answer that arrives later is dropped.
function useCollectionStats(collectionId: number, memberKey: string): CollectionStats | null {
  const [stats, setStats] = useState<CollectionStats | null>(null);
  const latest = useRef(0);
  useEffect(() => {
    const request = ++latest.current;
    getCollectionStats(collectionId).then(
      (s) => request === latest.current && setStats(s),
      (e) => console.error("Failed to load collection stats:", e),
    );
  }, [collectionId, memberKey]);
  return stats;
}

function NameEditor({ name, onSave }: { name: string; onSave(name: string): Promise<unknown> }) {
  const edit = useInlineEdit(name, nameToSave, onSave);
  if (!edit.editing)
    return (
      <h2 className="min-w-0 flex-1 truncate text-xl font-semibold text-stone-900">
        <button
          type="button"
          onClick={edit.start}
          title={name}
          className="w-full cursor-text truncate text-left"
        >
          {name}
        </button>
      </h2>
    );
  return (
    <div className="flex min-w-0 flex-1 items-center gap-1">
      <input
        autoFocus
        aria-label="项目集名称"
        value={edit.text}
        onChange={(e) => edit.setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") edit.commit();
          else if (e.key === "Escape") edit.cancel();
        }}
        className="min-w-0 flex-1 rounded-md border border-amber-300 px-2 py-1 text-lg font-semibold focus:outline-none"
      />
      <IconButton label="保存" icon={<Check className="size-4" aria-hidden />} onClick={edit.commit} />
      <IconButton label="取消" icon={<X className="size-4" aria-hidden />} onClick={edit.cancel} />
    </div>
  );
}

function DescriptionEditor({
  description,
  onSave,
}: {
  description: string | null;
  onSave(description: string): Promise<unknown>;
}) {
  const stored = description ?? "";
  const edit = useInlineEdit(stored, noteToSave, onSave);
  if (!edit.editing)
    return (
      <button
        type="button"
        onClick={edit.start}
        className={cn(
          "mt-3 block w-full cursor-text text-left text-sm",
          stored ? "text-stone-600" : "text-stone-400",
        )}
      >
        {stored || "点击添加描述..."}
      </button>
    );
  return (
    <div className="mt-3 space-y-2">
      <textarea
        autoFocus
        aria-label="项目集描述"
        rows={2}
        value={edit.text}
        onChange={(e) => edit.setText(e.target.value)}
        onKeyDown={(e) => e.key === "Escape" && edit.cancel()}
        className="w-full resize-none rounded-md border border-amber-300 px-3 py-2 text-sm focus:outline-none"
      />
      <div className="flex gap-2">
        <Button variant="primary" size="xs" className="px-3" onClick={edit.commit}>
          保存
        </Button>
        <Button variant="option" size="xs" className="px-3" onClick={edit.cancel}>
          取消
        </Button>
      </div>
    </div>
  );
}

function ProjectList({
  collectionId,
  members,
  actions,
}: {
  collectionId: number;
  members: ReturnType<typeof projectsOf>;
  actions: ReturnType<typeof useActionStore.getState>["actions"];
}) {
  const navigate = useNavigate();
  const projects = useProjectStore((s) => s.projects);
  const updateProject = useProjectStore((s) => s.updateProject);
  const addable = useMemo(() => addableProjects(projects), [projects]);
  const [menuOpen, setMenuOpen] = useState(false);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLUListElement>(null);

  useEffect(() => {
    if (!menuOpen) return;
    const onDown = (e: MouseEvent) => {
      const t = e.target as Node;
      if (!buttonRef.current?.contains(t) && !menuRef.current?.contains(t)) setMenuOpen(false);
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [menuOpen]);

  // The keyboard as in any menu: the focus goes to its first entry, the arrows move between
  // entries, Escape closes it and gives the focus back to its button.
  useEffect(() => {
    if (menuOpen) menuRef.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
  }, [menuOpen]);
  const menuKeys = (e: KeyboardEvent<HTMLUListElement>) => {
    const items = [...e.currentTarget.querySelectorAll<HTMLElement>('[role="menuitem"]')];
    const at = items.indexOf(document.activeElement as HTMLElement);
    if (e.key === "Escape") {
      e.preventDefault();
      setMenuOpen(false);
      buttonRef.current?.focus();
    } else if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      e.preventDefault();
      const step = e.key === "ArrowDown" ? 1 : -1;
      items[(at + step + items.length) % items.length]?.focus();
    }
  };

  const add = async (projectId: number) => {
    try {
      await updateProject(projectId, { collection_id: collectionId });
      toast.success("已添加到项目集");
      setMenuOpen(false);
    } catch (e) {
      console.error("Failed to add project to collection:", e);
      toast.error("操作失败");
    }
  };
  const removeProject = async (projectId: number) => {
    try {
      await updateProject(projectId, { collection_id: null });
      toast.success("已从项目集中移除");
    } catch (e) {
      console.error("Failed to remove project from collection:", e);
      toast.error("操作失败");
    }
  };

  return (
    <section>
      <div className="relative mb-3 flex items-center justify-between">
        <h3 className="text-sm font-semibold text-stone-700">项目列表</h3>
        <Tooltip content={addable.length === 0 ? "没有可添加的项目" : "添加项目到此项目集"}>
          {/* A disabled button gets no pointer events; the wrapper keeps the tooltip working. */}
          <span className="inline-flex">
            <Button
              variant="option"
              size="xs"
              className="px-2.5 font-medium disabled:opacity-50"
              ref={buttonRef}
              disabled={addable.length === 0}
              aria-label={openerName("添加项目", OPENS.projects)}
              aria-haspopup="menu"
              aria-expanded={menuOpen}
              onClick={() => setMenuOpen((o) => !o)}
            >
              <Plus className="size-3.5" aria-hidden />
              添加项目
            </Button>
          </span>
        </Tooltip>
        {menuOpen && (
          <ul
            ref={menuRef}
            role="menu"
            aria-label="可添加的项目"
            onKeyDown={menuKeys}
            className="absolute top-8 right-0 z-20 max-h-64 w-56 overflow-y-auto rounded-lg border border-stone-200 bg-white py-1 shadow-lg"
          >
            {addable.map((p) => (
              <li key={p.id} role="none">
                <button
                  type="button"
                  role="menuitem"
                  onClick={() => void add(p.id)}
                  className="flex w-full items-center gap-2 px-3 py-1.5 text-left text-sm text-stone-700 hover:bg-stone-50"
                >
                  <span
                    className={cn("size-2 shrink-0 rounded-full", paletteColor(p.color).bg)}
                    aria-hidden
                  />
                  <span className="truncate" title={p.name}>
                    {p.name}
                  </span>
                </button>
              </li>
            ))}
          </ul>
        )}
      </div>
      {members.length === 0 ? (
        <p className="rounded-lg border border-dashed border-stone-200 px-4 py-8 text-center text-sm text-stone-400">
          暂无项目，点击上方「添加项目」按钮添加
        </p>
      ) : (
        <ul className="space-y-1" aria-label="项目集的项目">
          {members.map((p) => {
            const open = openActionCount(actions, p.id);
            return (
              <li
                key={p.id}
                className="group flex items-center gap-1 rounded-lg border border-stone-100 bg-white pr-2"
              >
                <button
                  type="button"
                  onClick={() => navigate("/projects")}
                  className="flex min-w-0 flex-1 items-center gap-2 px-3 py-2 text-left text-sm hover:bg-stone-50"
                >
                  <span
                    className={cn("size-2.5 shrink-0 rounded-full", paletteColor(p.color).bg)}
                    aria-hidden
                  />
                  <span className="truncate font-medium text-stone-800" title={p.name}>
                    {p.name}
                  </span>
                  <span className="shrink-0 text-xs text-stone-400">{projectStatusLabel(p.status)}</span>
                  {open > 0 && <span className="ml-auto shrink-0 text-xs text-amber-600">{open} 待处理</span>}
                </button>
                <IconButton
                  label="从项目集中移除"
                  icon={<X className="size-3.5" aria-hidden />}
                  onClick={() => void removeProject(p.id)}
                  className="opacity-0 group-hover:opacity-100 focus-visible:opacity-100"
                />
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
