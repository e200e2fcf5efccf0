// Editing one stored text in place: the edit text follows the stored value, Escape puts it back,
// leaving the field saves it when `toSave` says so. A failed save shows the stored value again.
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
      console.error("Failed to update the project:", e);
      setText(stored);
    });
  };

  return {
    editing,
    text,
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

// The name: only a changed text that is not blank, trimmed.
export const nameToSave = (text: string, stored: string) =>
  text.trim() && text !== stored ? text.trim() : null;

// Description and goal: any trimmed text that differs; the empty text removes it.
export const noteToSave = (text: string, stored: string) => (text.trim() !== stored ? text.trim() : null);
