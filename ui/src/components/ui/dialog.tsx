import type { ReactNode } from "react";
import { Dialog as D } from "radix-ui";
import { X } from "lucide-react";
import { cn } from "@/lib/cn";

export const Dialog = D.Root;
export const DialogTrigger = D.Trigger;
export const DialogClose = D.Close;

export interface DialogContentProps {
  title: ReactNode;
  // Beside the title but not part of the dialog's name (an info button).
  titleAside?: ReactNode;
  // Shown under the title and read out with it. Without one the dialog has no description at all:
  // a hidden copy of the title would be read twice, and would repeat any control in the title.
  description?: ReactNode;
  children?: ReactNode;
  className?: string;
  // The close button in the corner (its name is "关闭").
  closeButton?: boolean;
}

// Marks a field that takes Escape itself (an inline add field closes on it): an Escape pressed
// there leaves the dialog around it open. The dialog hears Escape before the field does.
export const OWN_ESCAPE_ATTR = "data-own-escape";

const fieldOwnsEscape = (e: KeyboardEvent) => {
  if (e.target instanceof Element && e.target.closest(`[${OWN_ESCAPE_ATTR}]`)) e.preventDefault();
};

// A centred modal panel over a dimmed page; Escape and a click outside close it.
export function DialogContent({
  title,
  titleAside,
  description,
  children,
  className,
  closeButton = true,
}: DialogContentProps) {
  return (
    <D.Portal>
      {/* A click on the backdrop closes the dialog also where a host keeps pointer events from
          reaching the document (the row menu stops them so that the row neither opens nor drags),
          which is where the dialog's own outside-press check listens. Dimmed, never blurred: a
          backdrop filter is drawn again over the whole window on every repaint, which WebKit's
          CPU painter does slowly enough to make typing in the dialog lag. */}
      <D.Close asChild>
        <D.Overlay className="fixed inset-0 z-40 bg-black/50" />
      </D.Close>
      <D.Content
        onEscapeKeyDown={fieldOwnsEscape}
        className={cn(
          "fixed top-1/2 left-1/2 z-50 max-h-[calc(100vh-2rem)] w-[calc(100vw-2rem)] max-w-md -translate-x-1/2 -translate-y-1/2 overflow-y-auto",
          "rounded-xl bg-white p-5 text-stone-800 shadow-xl focus:outline-none",
          className,
        )}
      >
        {titleAside ? (
          <div className="flex items-center gap-1.5 pr-8">
            <D.Title className="text-base font-semibold">{title}</D.Title>
            {titleAside}
          </div>
        ) : (
          <D.Title className="pr-8 text-base font-semibold">{title}</D.Title>
        )}
        {description && <D.Description className="mt-1 text-sm text-stone-500">{description}</D.Description>}
        {children}
        {closeButton && (
          <D.Close
            aria-label="关闭"
            className="absolute top-4 right-4 inline-flex size-7 items-center justify-center rounded-md text-stone-400 hover:bg-stone-100 hover:text-stone-700"
          >
            <X className="size-4" aria-hidden />
          </D.Close>
        )}
      </D.Content>
    </D.Portal>
  );
}
