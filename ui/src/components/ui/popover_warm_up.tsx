// A popover opened once where nobody sees it, while the page is idle after its start. The first
// popover of a session otherwise pays for the engine's first run of the floating parts' code
// (positioning, focus scope, dismissal, presence) and its first styling of a popover's rules, about
// two to three times a later opening's time: a few hundred milliseconds on a busy machine.
import type { ComponentProps, ReactNode } from "react";
import { createRoot } from "react-dom/client";
import { Popover as P } from "radix-ui";
import { afterNextPaint } from "@/lib/after_paint";
import { PopoverContent } from "./popover";

// What shows that the user has a floating part or a dialog open: then nothing is warmed up, so
// that no key or click meant for it meets the unseen popover.
const OPEN_LAYER =
  "[data-radix-popper-content-wrapper], [role='dialog'], [role='alertdialog'], [role='menu']";

// Opens `content` in a popover with `props` beside an anchor of its own, hidden (never painted,
// out of the accessibility tree and out of the pointer's reach) and without taking the focus,
// and takes it away two frames later.
export async function warmUpPopover(
  content: ReactNode,
  props: Omit<ComponentProps<typeof PopoverContent>, "children"> = {},
): Promise<void> {
  const page = document.getElementById("root");
  if (!page || document.querySelector(OPEN_LAYER)) return;
  const host = document.createElement("div");
  host.setAttribute("aria-hidden", "true");
  host.style.cssText = "position: fixed; left: 0; top: 0; visibility: hidden; pointer-events: none";
  // Beside the page's root, which stays the body's first element and is not its last.
  page.after(host);
  const root = createRoot(host);
  const keep = (e: Event) => e.preventDefault();
  root.render(
    <P.Root open>
      <P.Anchor />
      <PopoverContent
        {...props}
        aria-hidden
        style={{ visibility: "hidden", pointerEvents: "none" }}
        onOpenAutoFocus={keep}
        onCloseAutoFocus={keep}
      >
        {content}
      </PopoverContent>
    </P.Root>,
  );
  try {
    await afterNextPaint();
    await afterNextPaint();
  } finally {
    root.unmount();
    host.remove();
  }
}
