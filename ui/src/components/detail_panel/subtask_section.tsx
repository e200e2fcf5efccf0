// The subtasks of the panel's action: sortable rows that step into a subtask, and a one-line add.
import { useEffect, useRef, useState } from "react";
import { Plus } from "lucide-react";
import { SubtaskList } from "@/components/action_row/subtask_list";
import { selectSubtasksOf, useActionStore } from "@/stores";

export interface SubtaskSectionProps {
  parentId: number;
  onSubtaskClick: (id: number) => void;
}

export function SubtaskSection({ parentId, onSubtaskClick }: SubtaskSectionProps) {
  const subtasks = useActionStore(selectSubtasksOf(parentId));
  const fetchSubtasks = useActionStore((s) => s.fetchSubtasks);
  const createSubtask = useActionStore((s) => s.createSubtask);
  const reorderSubtasks = useActionStore((s) => s.reorderSubtasks);
  const [title, setTitle] = useState("");
  const [adding, setAdding] = useState(false);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    fetchSubtasks(parentId).catch(() => {});
  }, [parentId, fetchSubtasks]);

  const add = async () => {
    const trimmed = title.trim();
    if (!trimmed) return;
    setAdding(true);
    try {
      await createSubtask(parentId, { title: trimmed, status: "ready" });
      setTitle("");
    } catch {
      // The typed title stays for another try.
    } finally {
      setAdding(false);
      // The field was disabled meanwhile; give it the focus back for the next one.
      requestAnimationFrame(() => input.current?.focus());
    }
  };

  return (
    <div className="space-y-1">
      {subtasks.length > 0 && (
        <SubtaskList
          subtasks={subtasks}
          onReorder={(activeId, overId) => void reorderSubtasks(parentId, activeId, overId)}
          onSubtaskClick={onSubtaskClick}
        />
      )}
      <div className="flex items-center gap-2 px-3 py-1.5">
        <Plus className="size-4 shrink-0 text-stone-400" aria-hidden />
        <input
          ref={input}
          value={title}
          disabled={adding}
          placeholder="添加子任务，回车确认"
          aria-label="添加子任务"
          onChange={(e) => setTitle(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !e.shiftKey) {
              e.preventDefault();
              void add();
            }
          }}
          className="min-w-0 flex-1 bg-transparent text-sm text-stone-800 placeholder:text-stone-400 focus:outline-none disabled:opacity-60"
        />
      </div>
    </div>
  );
}
