import { useEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import { cn } from "../../../ui/cn";
import { clampMenu } from "../model/editor-rules";

export type MenuAction = "view" | "edit" | "connect" | "delete";

/** The menu of one agent card, opened at the pointer. Closes on Escape and on a press outside it. */
export function AgentContextMenu(props: {
  x: number;
  y: number;
  draft: boolean;
  worker: boolean;
  onAction: (action: MenuAction) => void;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const ref = useRef<HTMLDivElement>(null);
  const { onClose } = props;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => event.key === "Escape" && onClose();
    const onPress = (event: PointerEvent) => {
      if (!ref.current?.contains(event.target as Node)) onClose();
    };
    window.addEventListener("keydown", onKey);
    window.addEventListener("pointerdown", onPress, true);
    ref.current?.querySelector<HTMLElement>("[role=menuitem]")?.focus();
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("pointerdown", onPress, true);
    };
  }, [onClose]);
  const place = clampMenu(props.x, props.y, window.innerWidth, window.innerHeight);
  const item = (action: MenuAction, label: string, destructive = false) => (
    <button
      type="button"
      role="menuitem"
      className={cn(
        "flex w-full rounded px-2.5 py-1.5 text-left text-sm outline-none hover:bg-zinc-100 focus-visible:bg-zinc-100 dark:hover:bg-zinc-800 dark:focus-visible:bg-zinc-800",
        destructive ? "text-red-600 dark:text-red-400" : "text-zinc-900 dark:text-zinc-100",
      )}
      onClick={() => {
        props.onAction(action);
        props.onClose();
      }}
    >
      {label}
    </button>
  );
  return (
    <div
      ref={ref}
      role="menu"
      aria-label={t("workGroups.ariaContextMenu")}
      data-testid="agent-context-menu"
      style={{ left: place.x, top: place.y }}
      className="fixed z-50 flex w-40 flex-col rounded-md border border-zinc-200 bg-white p-1 shadow-lg dark:border-zinc-700 dark:bg-zinc-900"
    >
      {item("view", t("workGroups.viewSettings"))}
      {props.draft ? item("edit", t("workGroups.editAgent")) : null}
      {props.draft ? item("connect", t("workGroups.createConnection")) : null}
      {props.draft && props.worker ? (
        <>
          <div role="separator" className="my-1 h-px bg-zinc-200 dark:bg-zinc-700" />
          {item("delete", t("workGroups.deleteAgent"), true)}
        </>
      ) : null}
    </div>
  );
}
