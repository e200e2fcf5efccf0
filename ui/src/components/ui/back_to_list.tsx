// The way back to a list column that has folded away in a narrow window; shown only there.
import type { Ref } from "react";
import { ChevronLeft } from "lucide-react";
import { Button } from "./button";

export function BackToList({
  ref,
  label,
  onClick,
}: {
  ref?: Ref<HTMLButtonElement>;
  label: string;
  onClick(): void;
}) {
  return (
    <div className="border-b border-stone-200 px-4 py-2 lg:hidden">
      <Button variant="plain" size="compact" className="px-1.5" ref={ref} onClick={onClick}>
        <ChevronLeft className="size-4" aria-hidden />
        {label}
      </Button>
    </div>
  );
}

// The page's title for assistive technology while its list column, which shows it, has folded
// away; a wide window shows the list and its title again.
export function FoldedPageTitle({ children }: { children: string }) {
  return <h1 className="sr-only lg:hidden">{children}</h1>;
}
