// Chooses a project's icon: an emoji, or an image file copied into the logos folder as its logo.
// The caller stores the choice; it is told which logo file the choice replaces, so that the file
// is deleted only once nothing refers to it any more.
import { Suspense, lazy, useState, type ReactNode } from "react";
import { Image, Smile, Trash2 } from "lucide-react";
import { toast } from "sonner";
import { projectIconKind } from "@/components/project_icon";
import { Button, Popover, PopoverContent, PopoverTrigger } from "@/components/ui";
import { openFileDialog, uploadProjectLogo } from "@/ipc";
import type { IconChange } from "./icon_change";

const EmojiPicker = lazy(() => import("./emoji_picker"));

export const LOGO_EXTENSIONS = ["png", "jpg", "jpeg", "svg", "webp"];

export interface IconPickerProps {
  icon: string | null | undefined;
  onChange: (change: IconChange) => void;
  children: ReactNode;
}

type Tab = "emoji" | "image";

export function IconPicker({ icon, onChange, children }: IconPickerProps) {
  const [open, setOpen] = useState(false);
  const [tab, setTab] = useState<Tab>("emoji");
  const current = projectIconKind(icon);
  const replacedLogo = current.kind === "logo" ? current.fileName : null;

  const report = (next: string | null) => {
    onChange({ icon: next, replacedLogo });
    setOpen(false);
  };

  const chooseImage = async () => {
    const path = await openFileDialog({
      multiple: false,
      filters: [{ name: "图片", extensions: LOGO_EXTENSIONS }],
    }).catch((e) => {
      console.error("Failed to open the file dialog:", e);
      return null;
    });
    if (typeof path !== "string") return;
    let logo: string;
    try {
      logo = await uploadProjectLogo(path);
    } catch (e) {
      console.error("Failed to upload the logo:", e);
      toast.error("Logo 上传失败");
      return;
    }
    report(logo);
  };

  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>{children}</PopoverTrigger>
      <PopoverContent
        side="bottom"
        align="start"
        sideOffset={8}
        aria-label="选择图标"
        className="flex w-auto flex-col overflow-hidden p-0"
      >
        {/* In a low window the chosen tab scrolls; the tabs and "移除 Logo" stay in view. */}
        <div className="flex shrink-0 border-b border-stone-200" role="tablist">
          {(
            [
              ["emoji", "Emoji", Smile],
              ["image", "图片", Image],
            ] as const
          ).map(([key, label, Icon]) => (
            <Button
              key={key}
              variant="tab"
              size="text"
              selected={tab === key}
              role="tab"
              aria-selected={tab === key}
              onClick={() => setTab(key)}
              className="flex flex-1 justify-center gap-1.5 py-2 text-sm"
            >
              <Icon className="size-4" aria-hidden />
              {label}
            </Button>
          ))}
        </div>
        <div className="min-h-0 flex-1 overflow-y-auto p-2" role="tabpanel">
          {tab === "emoji" ? (
            <Suspense fallback={<div className="h-[300px]" />}>
              <EmojiPicker onSelect={report} />
            </Suspense>
          ) : (
            <div className="flex flex-col items-center gap-3 px-4 py-8 text-center text-sm text-stone-500">
              <Image className="size-8 text-stone-300" aria-hidden />
              选择一张图片作为项目 Logo
              <Button variant="primary" onClick={() => void chooseImage()}>
                选择图片
              </Button>
            </div>
          )}
        </div>
        {current.kind !== "none" && (
          <Button
            variant="danger-quiet"
            size="text"
            onClick={() => report(null)}
            className="flex w-full justify-center gap-1.5 rounded-none border-t border-stone-200 py-2 text-sm"
          >
            <Trash2 className="size-4" aria-hidden />
            移除 Logo
          </Button>
        )}
      </PopoverContent>
    </Popover>
  );
}
