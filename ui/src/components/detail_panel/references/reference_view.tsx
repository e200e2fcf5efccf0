// The shared look of an action's references: one line per entry (a click opens it, a double click
// renames it), and the buttons that add a file, a folder or a web link.
import { useRef, useState, type MouseEvent, type ReactNode } from "react";
import { ExternalLink, File, FilePlus, Folder, FolderPlus, Link, Link2, Trash2 } from "lucide-react";
import { toast } from "sonner";
import { Button } from "@/components/ui/button";
import { IconButton } from "@/components/ui/icon_button";
import { openFileDialog, type ActionReference, type CreateReferenceInput } from "@/ipc";
import { cn } from "@/lib/cn";
import { errorMessage } from "@/lib/error_text";
import { isWebUrl, referenceDisplayName } from "@/lib/references";
import { LinkForm } from "./link_form";

export interface ReferenceEntry extends ActionReference {
  sourceName?: string;
  sourceId?: number;
}

const ICONS = {
  file: { Icon: File, color: "text-sky-500" },
  folder: { Icon: Folder, color: "text-amber-500" },
  url: { Icon: Link, color: "text-emerald-500" },
} as const;

export interface ReferenceViewProps {
  entries: readonly ReferenceEntry[];
  loading: boolean;
  emptyText?: string;
  onOpen: (ref: ActionReference) => void;
  onRename: (ref: ActionReference, title: string) => Promise<void>;
  onDelete: (ref: ActionReference) => Promise<void>;
  onCreate: (input: CreateReferenceInput) => Promise<void>;
  onSourceClick?: (id: number) => void;
}

export function ReferenceView(props: ReferenceViewProps) {
  const { entries, loading, emptyText } = props;
  const [linkFormOpen, setLinkFormOpen] = useState(false);

  const addPath = async (directory: boolean) => {
    const what = directory ? "添加文件夹失败: " : "添加文件失败: ";
    try {
      const chosen = await openFileDialog({ multiple: false, directory });
      const path = Array.isArray(chosen) ? chosen[0] : chosen;
      if (!path) return;
      await props.onCreate({ ref_type: directory ? "folder" : "file", path });
    } catch (e) {
      toast.error(what + errorMessage(e));
    }
  };

  const addLink = async (url: string, title: string) => {
    if (!isWebUrl(url)) {
      toast.error("添加链接失败: 只支持 http:// 或 https:// 开头的网址");
      return false;
    }
    try {
      await props.onCreate({ ref_type: "url", path: url, ...(title ? { title } : {}) });
      return true;
    } catch (e) {
      toast.error("添加链接失败: " + errorMessage(e));
      return false;
    }
  };

  return (
    <div>
      {loading ? (
        <p className="text-sm text-stone-400">加载中...</p>
      ) : entries.length === 0 ? (
        emptyText && <p className="text-sm text-stone-400">{emptyText}</p>
      ) : (
        <ul className="space-y-0.5">
          {entries.map((e) => (
            <ReferenceLine key={`${e.sourceId ?? "own"}-${e.id}`} entry={e} {...props} />
          ))}
        </ul>
      )}
      {linkFormOpen && <LinkForm onAdd={addLink} onClose={() => setLinkFormOpen(false)} />}
      <div className="mt-2 flex flex-wrap gap-1">
        <AddButton icon={<FilePlus className="size-3.5" aria-hidden />} onClick={() => void addPath(false)}>
          添加文件
        </AddButton>
        <AddButton icon={<FolderPlus className="size-3.5" aria-hidden />} onClick={() => void addPath(true)}>
          添加文件夹
        </AddButton>
        <AddButton icon={<Link2 className="size-3.5" aria-hidden />} onClick={() => setLinkFormOpen(true)}>
          添加链接
        </AddButton>
      </div>
    </div>
  );
}

function AddButton({ icon, children, onClick }: { icon: ReactNode; children: string; onClick: () => void }) {
  return (
    <Button variant="quiet" size="xs" onClick={onClick}>
      {icon}
      {children}
    </Button>
  );
}

function ReferenceLine({
  entry,
  onOpen,
  onRename,
  onDelete,
  onSourceClick,
}: { entry: ReferenceEntry } & ReferenceViewProps) {
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState("");
  const clickTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const ignoreBlur = useRef(false);
  const { Icon, color } = ICONS[entry.ref_type] ?? ICONS.file;
  const name = referenceDisplayName(entry);

  const onNameClick = (e: MouseEvent) => {
    if (clickTimer.current) clearTimeout(clickTimer.current);
    clickTimer.current = null;
    if (e.detail === 2) {
      setText(name);
      setEditing(true);
      return;
    }
    if (e.detail > 2) return;
    clickTimer.current = setTimeout(() => {
      clickTimer.current = null;
      onOpen(entry);
    }, 300);
  };

  const finish = () => {
    setEditing(false);
    if (ignoreBlur.current) {
      ignoreBlur.current = false;
      return;
    }
    onRename(entry, text.trim()).catch((e) => toast.error("更新标题失败: " + errorMessage(e)));
  };

  const remove = () => onDelete(entry).catch((e) => toast.error("删除失败: " + errorMessage(e)));

  return (
    <li
      aria-label={name}
      className="group flex items-center gap-2 rounded-md px-1.5 py-1 text-sm hover:bg-stone-50"
    >
      <Icon className={cn("size-4 shrink-0", color)} aria-hidden />
      {editing ? (
        <input
          autoFocus
          aria-label="参考资料标题"
          value={text}
          onChange={(e) => setText(e.target.value)}
          onBlur={finish}
          onKeyDown={(e) => {
            if (e.key === "Enter") (e.target as HTMLInputElement).blur();
            else if (e.key === "Escape") {
              // Only the rename is cancelled: the panel around it stays open.
              e.preventDefault();
              ignoreBlur.current = true;
              (e.target as HTMLInputElement).blur();
            }
          }}
          className="h-7 min-w-0 flex-1 rounded border border-amber-300 px-1.5 text-sm focus:outline-none"
        />
      ) : (
        <button
          type="button"
          title={entry.path}
          onClick={onNameClick}
          className="min-w-0 flex-1 truncate text-left text-stone-700 hover:text-amber-700"
        >
          {name}
        </button>
      )}
      {entry.sourceName !== undefined && entry.sourceId !== undefined && (
        <Button
          variant="chip"
          size="text"
          onClick={() => onSourceClick?.(entry.sourceId!)}
          className="inline-block max-w-[8rem] truncate rounded px-1.5 py-0.5 text-[11px] text-stone-500 hover:text-amber-700"
        >
          {entry.sourceName}
        </Button>
      )}
      <span className="flex shrink-0 opacity-0 group-focus-within:opacity-100 group-hover:opacity-100">
        <IconButton
          label="打开"
          className="size-6"
          icon={<ExternalLink className="size-3.5" aria-hidden />}
          onClick={() => onOpen(entry)}
        />
        <IconButton
          label="删除"
          className="size-6 hover:text-red-600"
          icon={<Trash2 className="size-3.5" aria-hidden />}
          onClick={() => void remove()}
        />
      </span>
    </li>
  );
}
