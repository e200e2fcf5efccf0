// The emoji picker with its data set and Chinese texts; its own chunk, loaded when first shown.
import { useEffect, useRef } from "react";
import data from "@emoji-mart/data";
import zh from "@emoji-mart/data/i18n/zh.json";
import { Picker } from "emoji-mart";
import { useColorScheme } from "@/hooks/use_color_scheme";

export default function EmojiPicker({ onSelect }: { onSelect: (emoji: string) => void }) {
  const host = useRef<HTMLDivElement>(null);
  const select = useRef(onSelect);
  useEffect(() => {
    select.current = onSelect;
  }, [onSelect]);

  // The picker takes its theme once; a change of the system's scheme builds it again.
  const scheme = useColorScheme();

  useEffect(() => {
    const node = host.current;
    if (!node) return;
    const picker = new Picker({
      data,
      i18n: zh,
      locale: "zh",
      theme: scheme,
      previewPosition: "none",
      skinTonePosition: "none",
      perLine: 8,
      maxFrequentRows: 2,
      onEmojiSelect: (emoji: { native: string }) => select.current(emoji.native),
    });
    node.replaceChildren(picker as unknown as Node);
    return () => node.replaceChildren();
  }, [scheme]);

  return <div ref={host} className="min-h-[300px]" />;
}
