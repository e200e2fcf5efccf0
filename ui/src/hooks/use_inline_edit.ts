// Editing one stored text in place (a project's or a collection's name and notes): the edit text
// follows the stored value; `commit` saves it when `toSave` (lib/text_edits.ts) says so, and the
// field's blur commits too; `cancel` (Escape) puts the stored text back. A failed save shows the
// stored value again.
import { useEffect, useRef, useState } from "react";

export function useInlineEdit(
  stored: string,
  toSave: (text: string, stored: string) => string | null,
  save: (value: string) => Promise<unknown>,
) {
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState(stored);
  const cancelled = useRef(false);

  useEffect(() => setText(stored), [stored]);

  const finish = (current: string) => {
    setEditing(false);
    if (cancelled.current) {
      cancelled.current = false;
      return;
    }
    const value = toSave(current, stored);
    if (value === null) return;
    save(value).catch((e) => {
      console.error("Failed to save the edit:", e);
      setText(stored);
    });
  };

  return {
    editing,
    text,
    setText,
    commit: () => finish(text),
    start() {
      cancelled.current = false;
      setText(stored);
      setEditing(true);
    },
    field: {
      value: text,
      autoFocus: true,
      onChange: (e: { target: { value: string } }) => setText(e.target.value),
      onBlur: (e: { target: { value: string } }) => finish(e.target.value),
    },
    // Escape: the stored text back, editing over, nothing saved.
    cancel() {
      cancelled.current = true;
      setText(stored);
      setEditing(false);
    },
  };
}
