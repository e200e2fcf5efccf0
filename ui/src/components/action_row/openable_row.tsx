// A sortable action row for the keyboard: the row takes the focus and Enter opens it, while the
// keyboard drag lives on a grip of its own (shown while it has the focus), so that Enter and
// Space on the row never start a drag. The pointer still drags the whole row. The row is named
// by its title (an article: a part that holds its own controls, and a role that may be named);
// in a list of such rows (useRovingRows) the arrows reach it and its controls.
import type { KeyboardEvent, PointerEvent, ReactNode } from "react";
import { openedFrom } from "@/components/detail_panel/panel_focus";
import { rowIcons } from "@/components/row_icons";
import { GlyphIcon } from "@/components/ui/glyph_icon";
import { cn } from "@/lib/cn";
import type { DragHandleProps } from "./sortable_frame";

export interface OpenableRowProps {
  // The drag handle props of the row's SortableItem.
  handle: DragHandleProps;
  label: string;
  onOpen: () => void;
  className?: string;
  children: ReactNode;
}

export function OpenableRow({ handle, label, onOpen, className, children }: OpenableRowProps) {
  const { onPointerDown, onKeyDown, ...grip } = handle as DragHandleProps & {
    onPointerDown?: (e: PointerEvent) => void;
    onKeyDown?: (e: KeyboardEvent) => void;
  };
  return (
    <div
      tabIndex={0}
      role="article"
      aria-label={label}
      aria-keyshortcuts="Enter Space ContextMenu Shift+F10"
      data-roving-row=""
      onPointerDown={onPointerDown}
      // A click that reaches the row opens it (the controls in it keep theirs to themselves).
      onClick={(e) => openedFrom(e.currentTarget, false)}
      onKeyDown={(e) => {
        if (e.key !== "Enter" || e.target !== e.currentTarget) return;
        e.preventDefault();
        openedFrom(e.currentTarget, true);
        onOpen();
      }}
      className={cn("relative focus-visible:outline-2 focus-visible:outline-amber-400", className)}
    >
      <span
        {...grip}
        role="button"
        aria-label={`拖动排序: ${label}`}
        data-row-grip=""
        onKeyDown={onKeyDown}
        className="absolute top-1/2 -left-1 z-10 -translate-y-1/2 rounded text-stone-400 opacity-0 focus-visible:opacity-100 focus-visible:outline-2 focus-visible:outline-amber-400"
      >
        <GlyphIcon glyph={rowIcons.gripVertical} size={16} />
      </span>
      {children}
    </div>
  );
}

// A handle whose keyboard drag answers only keys pressed on the handle itself, so that Enter and
// Space on a button inside it press that button instead of starting a drag.
export function ownKeysOnly(handle: DragHandleProps): DragHandleProps {
  const onKeyDown = handle.onKeyDown as ((e: KeyboardEvent) => void) | undefined;
  return {
    ...handle,
    onKeyDown: (e: KeyboardEvent) => {
      if (e.target === e.currentTarget) onKeyDown?.(e);
    },
  };
}
