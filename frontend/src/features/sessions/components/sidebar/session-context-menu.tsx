// The right-click menu of a session row: copy the identifier, rename (not the main session), delete
// (only when the session may be deleted). It opens at the pointer, kept 8 px inside the window, and
// closes on Escape or any pointer press.
import { useEffect, useRef } from "react";
import { Copy, Pencil, Trash2 } from "lucide-react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { cn } from "@orvane/business/ui/cn";
import type { SessionRecord } from "../../model/session-record";

const MENU_WIDTH = 160;
const MENU_HEIGHT = 96;
const MARGIN = 8;

export function menuPosition(x: number, y: number, viewportWidth: number, viewportHeight: number) {
  return {
    left: Math.max(MARGIN, Math.min(x, viewportWidth - MENU_WIDTH - MARGIN)),
    top: Math.max(MARGIN, Math.min(y, viewportHeight - MENU_HEIGHT - MARGIN)),
  };
}

export interface SessionMenuTarget {
  session: SessionRecord;
  x: number;
  y: number;
}

export function SessionContextMenu({
  target,
  onClose,
  onCopy,
  onRename,
  onDelete,
}: {
  target: SessionMenuTarget | null;
  onClose: () => void;
  onCopy: (session: SessionRecord) => void;
  onRename: (session: SessionRecord) => void;
  onDelete: (session: SessionRecord) => void;
}) {
  const { t } = useConsoleLocale();
  const ref = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!target) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    const onPress = (event: PointerEvent) => {
      if (!ref.current?.contains(event.target as Node)) onClose();
    };
    window.addEventListener("keydown", onKey);
    window.addEventListener("pointerdown", onPress, true);
    ref.current?.querySelector<HTMLButtonElement>("button")?.focus();
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("pointerdown", onPress, true);
    };
  }, [target, onClose]);

  if (!target) return null;
  const { session } = target;
  const position = menuPosition(target.x, target.y, window.innerWidth, window.innerHeight);
  const item =
    "flex w-full items-center gap-2 rounded px-2 py-1.5 text-left text-sm hover:bg-zinc-100 focus-visible:bg-zinc-100 focus-visible:outline-none dark:hover:bg-zinc-800 dark:focus-visible:bg-zinc-800";
  const run = (action: (s: SessionRecord) => void) => () => {
    onClose();
    action(session);
  };
  return (
    <div
      ref={ref}
      role="menu"
      data-slot="session-context-menu"
      style={{ left: position.left, top: position.top, minWidth: MENU_WIDTH }}
      className="fixed z-50 flex flex-col rounded-md border border-zinc-200 bg-white p-1 text-zinc-800 shadow-lg dark:border-zinc-700 dark:bg-zinc-900 dark:text-zinc-100"
    >
      <button type="button" role="menuitem" className={item} onClick={run(onCopy)}>
        <Copy className="size-3.5" aria-hidden />
        {t("sessionList.copySessionRef")}
      </button>
      {session.session_type !== "main" && (
        <button type="button" role="menuitem" className={item} onClick={run(onRename)}>
          <Pencil className="size-3.5" aria-hidden />
          {t("sessionList.rename")}
        </button>
      )}
      {session.can_delete && (
        <button
          type="button"
          role="menuitem"
          className={cn(item, "text-red-600 dark:text-red-400")}
          onClick={run(onDelete)}
        >
          <Trash2 className="size-3.5" aria-hidden />
          {t("common.delete")}
        </button>
      )}
    </div>
  );
}
