// The "?" beside a list page's title: what the page is for, how it picks its rows, what one can do.
import { CircleQuestionMark } from "lucide-react";
import { OPENS, openerName } from "@/components/ui/opener";
import { Popover, PopoverContent, PopoverTrigger } from "@/components/ui/popover";
import { warmUpPopover } from "@/components/ui/popover_warm_up";

export interface PageInfoSection {
  label: string;
  text: string;
}

export function PageInfoPopover({ sections }: { sections: readonly PageInfoSection[] }) {
  return (
    <Popover>
      <PopoverTrigger
        aria-label={openerName("页面说明", OPENS.info)}
        className="inline-flex size-5 items-center justify-center rounded-full text-stone-400 hover:text-stone-600"
      >
        <CircleQuestionMark className="size-4" aria-hidden />
      </PopoverTrigger>
      <PopoverContent {...CONTENT} aria-label="页面说明">
        <Sections sections={sections} />
      </PopoverContent>
    </Popover>
  );
}

const CONTENT = { align: "start", sideOffset: 8, arrow: true, className: "w-72 space-y-2" } as const;

function Sections({ sections }: { sections: readonly PageInfoSection[] }) {
  return sections.map((s) => (
    <div key={s.label}>
      <p className="text-[11px] font-semibold tracking-wide text-stone-400 uppercase">{s.label}</p>
      <p className="text-sm text-stone-700">{s.text}</p>
    </div>
  ));
}

// The page explanation opened once unseen (`warmUpPopover`), so that the user's first opening
// costs what a later one does.
export const warmUpPageInfo = (): Promise<void> =>
  warmUpPopover(<Sections sections={[{ label: "页面说明", text: "页面说明" }]} />, CONTENT);
