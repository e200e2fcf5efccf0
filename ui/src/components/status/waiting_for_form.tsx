// Whom the action waits for: a choice among the persons, with a way to add one on the spot.
import { useEffect, useId, useState, type KeyboardEvent } from "react";
import { Plus } from "lucide-react";
import { toast } from "sonner";
import { Button } from "@/components/ui/button";
import { OWN_ESCAPE_ATTR } from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import { cn } from "@/lib/cn";
import { personNamed } from "@/lib/person_groups";
import { usePersonStore } from "@/stores";

export interface WaitingForFormProps {
  // Awaited; a rejection has been reported by the caller already.
  onSubmit: (personId: number) => Promise<void>;
  onCancel: () => void;
}

export function WaitingForForm({ onSubmit, onCancel }: WaitingForFormProps) {
  const persons = usePersonStore((s) => s.persons);
  const fetchPersons = usePersonStore((s) => s.fetchPersons);
  const createPerson = usePersonStore((s) => s.createPerson);
  const [chosen, setChosen] = useState<number | null>(null);
  const [adding, setAdding] = useState(false);
  const [showAdd, setShowAdd] = useState(false);
  const [name, setName] = useState("");
  const [saving, setSaving] = useState(false);
  const group = useId();

  useEffect(() => {
    void fetchPersons(false);
  }, [fetchPersons]);

  // A name that is already listed chooses that person instead of creating a second one.
  const existing = personNamed(persons, name);
  const add = async () => {
    const trimmed = name.trim();
    if (!trimmed || adding) return;
    if (existing) {
      setChosen(existing.id);
      setName("");
      setShowAdd(false);
      return;
    }
    setAdding(true);
    try {
      const person = await createPerson({ name: trimmed });
      setChosen(person.id);
      setName("");
      setShowAdd(false);
    } catch (e) {
      toast.error(`添加联系人失败: ${String(e)}`);
    } finally {
      setAdding(false);
    }
  };

  const onNameKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter") {
      e.preventDefault();
      void add();
    } else if (e.key === "Escape") {
      // Only this field is cancelled: the panel or dialog around it stays open, and so does the
      // typed name.
      e.preventDefault();
      setShowAdd(false);
    }
  };

  const submit = async () => {
    if (chosen === null) {
      toast.error("请选择你在等待的人");
      return;
    }
    setSaving(true);
    try {
      await onSubmit(chosen);
    } catch {
      // The caller has shown the failure.
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className="space-y-3">
      <h3 className="text-sm font-medium text-stone-800">你在等谁？</h3>
      {persons.length > 0 ? (
        <div role="radiogroup" aria-label="你在等谁？" className="max-h-48 space-y-1 overflow-y-auto">
          {persons.map((p) => (
            <label
              key={p.id}
              className={cn(
                "flex cursor-pointer items-center gap-2 rounded-md border px-3 py-1.5 text-sm",
                chosen === p.id
                  ? "border-amber-400 bg-amber-50 text-amber-900"
                  : "border-stone-200 hover:bg-stone-50",
              )}
            >
              <input
                type="radio"
                name={group}
                className="accent-amber-500"
                checked={chosen === p.id}
                onChange={() => setChosen(p.id)}
              />
              {p.name}
            </label>
          ))}
        </div>
      ) : (
        !showAdd && <p className="text-sm text-stone-500">还没有联系人，在下面添加一个。</p>
      )}
      {showAdd ? (
        <div className="flex gap-2">
          <Input
            autoFocus
            value={name}
            placeholder="联系人姓名"
            aria-label="联系人姓名"
            {...{ [OWN_ESCAPE_ATTR]: "" }}
            onChange={(e) => setName(e.target.value)}
            onKeyDown={onNameKey}
          />
          <Button onClick={() => void add()} disabled={adding || !name.trim()}>
            {existing ? "选择" : "添加"}
          </Button>
        </div>
      ) : (
        <Button variant="accent" size="text" className="text-sm" onClick={() => setShowAdd(true)}>
          <Plus className="size-3.5" aria-hidden />
          添加联系人
        </Button>
      )}
      {showAdd && existing && (
        <p className="text-xs text-stone-500">已有联系人「{existing.name}」，将选择此人</p>
      )}
      <div className="flex justify-end gap-2">
        <Button variant="ghost" onClick={onCancel} disabled={saving}>
          取消
        </Button>
        <Button variant="primary" onClick={() => void submit()} disabled={saving || chosen === null}>
          {saving ? "保存中..." : "标记为等待"}
        </Button>
      </div>
    </div>
  );
}
