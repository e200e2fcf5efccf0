// The flame of a row: puts the action (a subtask's parent) into one of today's three focus slots
// or takes it out; with all three taken it offers to replace one.
import { useRef, useState, type ReactNode, type Ref } from "react";
import { Flame } from "lucide-react";
import { rowIcons } from "@/components/row_icons";
import { Button } from "@/components/ui/button";
import { GlyphIcon } from "@/components/ui/glyph_icon";
import { openerName } from "@/components/ui/opener";
import { AnchoredPopover, popoverTriggerProps } from "@/components/ui/popover";
import { Tooltip } from "@/components/ui/tooltip";
import type { Action, FocusSlot } from "@/ipc";
import { focusButton, isInFocus, slotNumber } from "@/components/focus";
import { selectActionById, selectTodayFocusActions, useActionStore, useDayStore } from "@/stores";

export function FocusButton({ action }: { action: Action }) {
  const today = useDayStore((s) => s.utc);
  const todayFocus = useActionStore(selectTodayFocusActions(today));
  const parent = useActionStore((s) =>
    action.parent_id == null ? undefined : selectActionById(action.parent_id)(s),
  );
  const owner = action.parent_id == null ? action : parent;
  const setFocusSlot = useActionStore((s) => s.setFocusSlot);
  const clearFocusSlot = useActionStore((s) => s.clearFocusSlot);
  const [replaceOpen, setReplaceOpen] = useState(false);
  const mode = focusButton(action, owner, todayFocus, today);
  const inFocus = isInFocus(owner, today);
  const label = inFocus ? "取消最重要的事" : "设为最重要的事";
  // With all three slots taken the button opens the choice of the one to replace.
  const name = `${label}：${action.title}`;
  const replaceName = openerName(name, "选择替换哪一个");

  const flame = (props: { onClick?: () => void; ref?: Ref<HTMLButtonElement> } & Record<string, unknown>) => (
    <Button
      variant="flame"
      size="icon-sm"
      selected={inFocus}
      aria-label={mode.mode === "replace" ? replaceName : name}
      aria-pressed={inFocus}
      {...props}
      className={undefined}
    >
      {inFocus ? (
        // Filled, which the font's stroked character cannot be; at most three rows show it.
        <Flame className="size-4 fill-amber-500" aria-hidden />
      ) : (
        <GlyphIcon glyph={rowIcons.flame} size={16} />
      )}
    </Button>
  );

  if (mode.mode === "replace")
    return (
      <FocusReplacePopover
        open={replaceOpen}
        onOpenChange={setReplaceOpen}
        focusActions={todayFocus}
        onReplace={(slot) => setFocusSlot(mode.ownerId, { slot, date: today }).catch(() => {})}
        trigger={(props) => flame(props)}
        label={label}
      />
    );

  const act = () => {
    const done =
      mode.mode === "clear"
        ? clearFocusSlot(mode.ownerId)
        : setFocusSlot(mode.ownerId, { slot: mode.slot, date: today });
    done.catch(() => {});
  };
  return <Tooltip content={label}>{flame({ onClick: act })}</Tooltip>;
}

export interface FocusReplacePopoverProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  focusActions: readonly Action[];
  onReplace: (slot: FocusSlot) => void;
  // The button that opens it, given the props that make it the popover's trigger.
  trigger: (props: TriggerProps) => ReactNode;
  label?: string;
}

type TriggerProps = ReturnType<typeof popoverTriggerProps> & { ref: Ref<HTMLButtonElement> };

// Which of today's focus actions gives up its slot.
export function FocusReplacePopover({
  open,
  onOpenChange,
  focusActions,
  onReplace,
  trigger,
  label,
}: FocusReplacePopoverProps) {
  const anchor = useRef<HTMLButtonElement>(null);
  const button = trigger({ ref: anchor, ...popoverTriggerProps(open, onOpenChange) });
  return (
    <>
      {label ? <Tooltip content={label}>{button}</Tooltip> : button}
      {open && (
        <AnchoredPopover
          anchor={anchor}
          onOpenChange={onOpenChange}
          align="end"
          sideOffset={4}
          arrow
          aria-label="替换哪一个？"
          className="w-64 p-2"
          onClick={(e) => e.stopPropagation()}
        >
          <p className="px-2 py-1 text-xs font-medium text-stone-500">替换哪一个？</p>
          {[...focusActions]
            .sort((a, b) => slotNumber(a.focus_slot) - slotNumber(b.focus_slot))
            .map((a) => (
              <button
                key={a.id}
                type="button"
                onClick={() => {
                  if (a.focus_slot) onReplace(a.focus_slot);
                  onOpenChange(false);
                }}
                className="flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-sm text-stone-700 hover:bg-stone-100"
              >
                <Flame className="size-4 shrink-0 text-amber-500" aria-hidden />
                <span className="truncate">
                  {slotNumber(a.focus_slot)}. {a.title}
                </span>
              </button>
            ))}
        </AnchoredPopover>
      )}
    </>
  );
}
