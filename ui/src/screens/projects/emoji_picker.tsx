// The emoji picker with its data set and Chinese texts; its own chunk, loaded when first shown.
import { useEffect, useRef } from "react";
import data from "@emoji-mart/data";
import zh from "@emoji-mart/data/i18n/zh.json";
import { Picker } from "emoji-mart";
import { useColorScheme } from "@/hooks/use_color_scheme";

// The picker marks its emoji buttons and category tabs with a selection (and the emoji with a
// place in the set), which a plain button may not carry, and draws the selection from those
// marks. The buttons are given the roles the marks belong to: the emoji are the options of a
// list grouped by category, the category buttons its tabs. The picker draws rows as they scroll
// into view, so each new part gets its role when it appears.
function giveRoles(root: ShadowRoot) {
  const mark = (selector: string, role: string, label?: (el: Element) => string) => {
    for (const el of root.querySelectorAll(`${selector}:not([role])`)) {
      el.setAttribute("role", role);
      if (label) el.setAttribute("aria-label", label(el));
    }
  };
  mark(".scroll", "listbox", () => "Emoji");
  mark(".category", "group", (el) => el.querySelector(".sticky")?.textContent ?? "");
  mark(".category button", "option");
  mark("#nav > div", "tablist", () => "分类");
  mark("#nav button", "tab");
}

function keepRoles(root: ShadowRoot | null): MutationObserver | null {
  if (!root) return null;
  const observer = new MutationObserver(() => giveRoles(root));
  observer.observe(root, { subtree: true, childList: true });
  giveRoles(root);
  return observer;
}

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
    const roles = keepRoles((picker as unknown as HTMLElement).shadowRoot);
    return () => {
      roles?.disconnect();
      node.replaceChildren();
    };
  }, [scheme]);

  return <div ref={host} className="min-h-[300px]" />;
}
