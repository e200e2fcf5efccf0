// The dialog that creates a collection: name, colour and an optional description.
import { useState, type FormEvent } from "react";
import { Dialog as D } from "radix-ui";
import { X } from "lucide-react";
import { toast } from "sonner";
import { ColorGrid } from "@/components/color_picker";
import { Button } from "@/components/ui";
import { DEFAULT_COLOR_KEY } from "@/lib/palette";
import { useCollectionStore } from "@/stores";

export function CollectionEditorDialog({ open, onClose }: { open: boolean; onClose(): void }) {
  return (
    <D.Root open={open} onOpenChange={(next) => !next && onClose()}>
      <D.Portal>
        <D.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <D.Content
          className="fixed top-1/2 left-1/2 z-50 max-h-[calc(100vh-2rem)] w-[calc(100vw-2rem)] max-w-md -translate-x-1/2 -translate-y-1/2 overflow-y-auto rounded-xl bg-white shadow-xl focus:outline-none"
          onPointerDownOutside={(e) => e.preventDefault()}
          onInteractOutside={(e) => e.preventDefault()}
        >
          {/* Mounted afresh on every opening, so the form starts empty. */}
          {open && <EditorForm onClose={onClose} />}
        </D.Content>
      </D.Portal>
    </D.Root>
  );
}

function EditorForm({ onClose }: { onClose(): void }) {
  const createCollection = useCollectionStore((s) => s.createCollection);
  const [name, setName] = useState("");
  const [color, setColor] = useState(DEFAULT_COLOR_KEY);
  const [description, setDescription] = useState("");
  const [saving, setSaving] = useState(false);

  const submit = async (e?: FormEvent) => {
    e?.preventDefault();
    const trimmed = name.trim();
    if (!trimmed || saving) return;
    setSaving(true);
    try {
      const desc = description.trim();
      await createCollection({ name: trimmed, color, ...(desc ? { description: desc } : {}) });
      toast.success("项目集已创建");
      onClose();
    } catch (err) {
      console.error("Failed to create collection:", err);
      toast.error("创建失败");
    } finally {
      setSaving(false);
    }
  };

  return (
    <form onSubmit={(e) => void submit(e)}>
      <div className="flex items-center justify-between border-b border-stone-100 px-5 py-4">
        <D.Title className="text-base font-semibold text-stone-800">新建项目集</D.Title>
        <Button variant="subtle" size="icon-sm" aria-label="关闭" onClick={onClose}>
          <X className="size-4" aria-hidden />
        </Button>
      </div>
      <div className="space-y-4 px-5 py-4">
        <label className="block">
          <span className="mb-1 block text-sm font-medium text-stone-700">名称</span>
          <input
            autoFocus
            value={name}
            onChange={(e) => setName(e.target.value)}
            placeholder="项目集名称"
            className="w-full rounded-md border border-stone-200 px-3 py-2 text-sm focus:border-amber-400 focus:outline-none"
          />
        </label>
        <div>
          <span className="mb-2 block text-sm font-medium text-stone-700">颜色</span>
          <ColorGrid value={color} onChange={setColor} />
        </div>
        <label className="block">
          <span className="mb-1 block text-sm font-medium text-stone-700">描述</span>
          <textarea
            rows={3}
            value={description}
            onChange={(e) => setDescription(e.target.value)}
            placeholder="项目集描述（可选）"
            className="w-full resize-none rounded-md border border-stone-200 px-3 py-2 text-sm focus:border-amber-400 focus:outline-none"
          />
        </label>
      </div>
      <div className="flex justify-end gap-2 border-t border-stone-100 px-5 py-3">
        <Button onClick={onClose}>取消</Button>
        <Button type="submit" variant="primary" disabled={!name.trim() || saving}>
          {saving ? "保存中..." : "创建"}
        </Button>
      </div>
    </form>
  );
}
