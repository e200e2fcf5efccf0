// The "…" menu of a row: status changes, the waiting and blocker forms in dialogs, the project,
// editing and deletion. A row holds only the button: the menu's items, their store subscriptions
// and the dialogs are made when the menu or a dialog opens.
import { useRef, useState } from "react";
import { Check, FolderOpen } from "lucide-react";
import { DropdownMenu as M } from "radix-ui";
import { toast } from "sonner";
import { openedFrom } from "@/components/detail_panel/panel_focus";
import { BlockerForm, WaitingForForm } from "@/components/status";
import { rowIcons } from "@/components/row_icons";
import { ConfirmDialog } from "@/components/ui/confirm_dialog";
import { Dialog, DialogContent } from "@/components/ui/dialog";
import { GlyphIcon } from "@/components/ui/glyph_icon";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "@/components/ui/dropdown_menu";
import { IconButton } from "@/components/ui/icon_button";
import { OPENS, openerName } from "@/components/ui/opener";
import { usePressOutside } from "@/components/ui/press_outside";
import { useRowHold } from "@/components/ui/row_hold";
import type { Action } from "@/ipc";
import { cn } from "@/lib/cn";
import { paletteColor } from "@/lib/palette";
import { ROW_STATUS_TEXTS, useStatusCommands } from "@/hooks/use_status_commands";
import { primaryStatusAction, statusTransitions } from "@/lib/status_transitions";
import { selectListedProjects, useActionStore, useProjectStore, useUiStore } from "@/stores";

type OpenDialog = "none" | "waiting" | "blocker" | "delete";

const stop = (e: { stopPropagation(): void }) => e.stopPropagation();

export function ActionStatusMenu({ action }: { action: Action }) {
  const [open, setOpen] = useState(false);
  const [dialog, setDialog] = useState<OpenDialog>("none");
  const button = useRef<HTMLButtonElement>(null);
  const frame = useRef<HTMLSpanElement>(null);
  // A press outside the menu closes it without giving the focus back to the button.
  const interactedOutside = useRef(false);
  // Whether the last press was the mouse's, which the button answered already.
  const pressedByMouse = useRef(false);
  // The row stays drawn while the menu or one of its dialogs is open; a row scrolled away (its
  // button kept the focus) comes into view, so that the menu opens beside it.
  useRowHold(frame, open || dialog !== "none");
  const show = (next: boolean) => {
    interactedOutside.current = false;
    if (next) button.current?.scrollIntoView({ block: "nearest" });
    setOpen(next);
  };
  usePressOutside(
    open,
    (target) => !!target.closest("[role=menu]") || !!button.current?.contains(target),
    () => {
      interactedOutside.current = true;
      setOpen(false);
    },
  );
  return (
    // Neither the button, the menu nor the dialogs pass clicks on to the row. The menu itself is
    // made when it opens, anchored to a frame laid over the button. It is not modal: a modal
    // menu locks the page's scrolling with a style sheet of its own, and adding and removing a
    // style sheet makes WebKit work out the styles of the whole page again, on opening and on
    // closing. A press elsewhere still closes it.
    <span
      ref={frame}
      onClick={stop}
      onPointerDown={stop}
      onKeyDown={stop}
      className="relative inline-flex shrink-0"
    >
      <IconButton
        ref={button}
        label="更多操作"
        name={openerName(`更多操作：${action.title}`, OPENS.actions)}
        data-row-menu=""
        aria-haspopup="menu"
        aria-expanded={open}
        data-state={open ? "open" : "closed"}
        icon={<GlyphIcon glyph={rowIcons.ellipsis} size={16} />}
        // Like a menu button: the mouse opens it on the press, the keyboard (and a touch) on the
        // click that follows, and the down arrow too.
        onPointerDown={(e) => {
          pressedByMouse.current = e.button === 0 && !e.ctrlKey && e.pointerType === "mouse";
          if (pressedByMouse.current) {
            e.preventDefault();
            show(!open);
          }
        }}
        onClick={(e) => {
          // A keyboard's click has no detail; a mouse's click follows the press it answered.
          if (e.detail === 0 || !pressedByMouse.current) show(!open);
          pressedByMouse.current = false;
        }}
        onKeyDown={(e) => {
          if (e.key === "ArrowDown") {
            e.preventDefault();
            show(true);
          }
        }}
      />
      {open && (
        <DropdownMenu open onOpenChange={show} modal={false}>
          <DropdownMenuTrigger asChild>
            <span
              aria-hidden
              aria-label="更多操作"
              tabIndex={-1}
              className="pointer-events-none absolute inset-0"
            />
          </DropdownMenuTrigger>
          <MenuItems
            action={action}
            onEdit={() => button.current && openedFrom(button.current, false)}
            onDialog={setDialog}
            onInteractOutside={() => (interactedOutside.current = true)}
            onCloseAutoFocus={(e) => {
              e.preventDefault();
              if (!interactedOutside.current) button.current?.focus();
            }}
          />
        </DropdownMenu>
      )}
      {dialog !== "none" && <MenuDialogs action={action} dialog={dialog} onClose={() => setDialog("none")} />}
    </span>
  );
}

function MenuItems({
  action,
  onEdit,
  onDialog,
  onInteractOutside,
  onCloseAutoFocus,
}: {
  action: Action;
  onEdit: () => void;
  onDialog: (d: OpenDialog) => void;
  onInteractOutside: () => void;
  onCloseAutoFocus: (e: Event) => void;
}) {
  const { change } = useStatusCommands(action.id, ROW_STATUS_TEXTS);
  const updateAction = useActionStore((s) => s.updateAction);
  const listed = useProjectStore(selectListedProjects);
  const openDetailPanel = useUiStore((s) => s.openDetailPanel);

  const setProject = async (projectId: number | null) => {
    if (projectId === action.project_id) return;
    try {
      await updateAction(action.id, { project_id: projectId });
      toast.success("已更新项目");
    } catch (e) {
      toast.error(`操作失败: ${String(e)}`);
    }
  };

  const primary = primaryStatusAction(action.status);
  const itemClass =
    "flex cursor-default items-center gap-2 rounded-md px-2 py-1.5 outline-none select-none data-[highlighted]:bg-stone-100";

  return (
    <DropdownMenuContent
      align="end"
      className="min-w-40"
      onInteractOutside={onInteractOutside}
      onCloseAutoFocus={onCloseAutoFocus}
    >
      <DropdownMenuItem onSelect={() => void change(primary.target, primary.toast)}>
        {primary.label}
      </DropdownMenuItem>
      {statusTransitions(action.status).map((t) => (
        <DropdownMenuItem
          key={t.label}
          onSelect={() => (t.kind === "status" ? void change(t.target, t.toast) : onDialog(t.kind))}
        >
          {t.label}
        </DropdownMenuItem>
      ))}
      <DropdownMenuSeparator />
      <M.Sub>
        <M.SubTrigger className={cn(itemClass, "data-[state=open]:bg-stone-100")}>
          <FolderOpen className="size-4" aria-hidden />
          设置项目
        </M.SubTrigger>
        <M.Portal>
          <M.SubContent
            sideOffset={4}
            className="z-50 max-h-72 min-w-44 overflow-y-auto rounded-lg border border-stone-200 bg-white p-1 text-sm text-stone-700 shadow-lg"
          >
            <M.Item className={itemClass} onSelect={() => void setProject(null)}>
              <span className="flex-1">无项目</span>
              {action.project_id == null && <Check className="size-4 text-amber-500" aria-hidden />}
            </M.Item>
            {listed.length > 0 && <M.Separator className="my-1 h-px bg-stone-100" />}
            {listed.map((p) => (
              <M.Item key={p.id} className={itemClass} onSelect={() => void setProject(p.id)}>
                <span
                  className={cn("size-2.5 shrink-0 rounded-full", paletteColor(p.color).bg)}
                  aria-hidden
                />
                <span className="flex-1 truncate">{p.name}</span>
                {p.id === action.project_id && <Check className="size-4 text-amber-500" aria-hidden />}
              </M.Item>
            ))}
          </M.SubContent>
        </M.Portal>
      </M.Sub>
      <DropdownMenuItem
        onSelect={() => {
          onEdit();
          openDetailPanel(action.id);
        }}
      >
        编辑任务
      </DropdownMenuItem>
      <DropdownMenuItem
        className="text-red-600 data-[highlighted]:bg-red-50"
        onSelect={() => onDialog("delete")}
      >
        删除任务
      </DropdownMenuItem>
    </DropdownMenuContent>
  );
}

function MenuDialogs({
  action,
  dialog,
  onClose: close,
}: {
  action: Action;
  dialog: OpenDialog;
  onClose: () => void;
}) {
  const { markWaiting, markBlocked, remove } = useStatusCommands(action.id, ROW_STATUS_TEXTS, {
    onMarked: close,
    onDeleted: close,
  });

  return (
    <>
      <Dialog open={dialog === "waiting"} onOpenChange={(o) => !o && close()}>
        <DialogContent title="标记等待某人">
          <div className="mt-3">
            <WaitingForForm onSubmit={markWaiting} onCancel={close} />
          </div>
        </DialogContent>
      </Dialog>
      <Dialog open={dialog === "blocker"} onOpenChange={(o) => !o && close()}>
        <DialogContent title="标记为阻塞">
          <div className="mt-3">
            <BlockerForm actionId={action.id} onSubmit={markBlocked} onCancel={close} />
          </div>
        </DialogContent>
      </Dialog>
      <ConfirmDialog
        open={dialog === "delete"}
        className="max-w-sm"
        title="确认删除"
        text={`确定要删除任务"${action.title}"吗？此操作无法撤销。`}
        confirm="删除"
        danger
        onCancel={close}
        onConfirm={() => void remove()}
      />
    </>
  );
}
