// The form for a web link: the address, and a title fetched from the page that can be edited.
import { useState, type KeyboardEvent } from "react";
import { Loader2 } from "lucide-react";
import { Button } from "@/components/ui/button";
import { useUrlTitle } from "./use_url_title";

export interface LinkFormProps {
  // Resolves true when the link was added (the form then closes).
  onAdd: (url: string, title: string) => Promise<boolean>;
  onClose: () => void;
}

export function LinkForm({ onAdd, onClose }: LinkFormProps) {
  const [url, setUrl] = useState("");
  const [title, setTitle] = useState("");
  const fetching = useUrlTitle(url, setTitle);

  const add = async () => {
    if (!url.trim()) return;
    if (await onAdd(url.trim(), title.trim())) {
      setUrl("");
      setTitle("");
      onClose();
    }
  };
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === "Enter") {
      e.preventDefault();
      void add();
    } else if (e.key === "Escape") {
      // Only the form is cancelled: the panel around it stays open.
      e.preventDefault();
      setUrl("");
      setTitle("");
      onClose();
    }
  };
  const field =
    "h-8 min-w-0 flex-1 rounded-md border border-stone-200 px-2 text-sm focus:border-amber-400 focus:ring-2 focus:ring-amber-200 focus:outline-none";

  return (
    <div className="mt-2 space-y-2 rounded-md bg-stone-50 p-2">
      <div className="flex gap-2">
        <input
          autoFocus
          aria-label="链接地址"
          value={url}
          onChange={(e) => setUrl(e.target.value)}
          onKeyDown={onKeyDown}
          placeholder="输入 URL..."
          className={field}
        />
        <Button size="sm" variant="primary" disabled={!url.trim()} onClick={() => void add()} className="h-8">
          添加
        </Button>
      </div>
      <div className="relative flex">
        <input
          aria-label="链接标题"
          value={title}
          onChange={(e) => setTitle(e.target.value)}
          onKeyDown={onKeyDown}
          placeholder={fetching ? "获取标题中..." : "标题（自动获取，可修改）"}
          className={field}
        />
        {fetching && (
          <Loader2 className="absolute top-2 right-2 size-4 animate-spin text-stone-400" aria-hidden />
        )}
      </div>
    </div>
  );
}
