// Choosing skills or tools for a session: a searchable list with a checkbox per item; Confirm hands
// back the chosen ids in the order they were chosen, Cancel discards. Each opening starts from the
// current selection.
import { useEffect, useMemo, useState } from "react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { Button } from "@orvane/business/ui/button";
import { Input } from "@orvane/business/ui/input";
import { cn } from "@orvane/business/ui/cn";
import { filterPickerItems, toggleChoice, type PickerItem } from "../../model/session-capabilities";
import { DialogShell } from "../sidebar/dialog-shell";

export function ResourcePickerDialog({
  open,
  label,
  items,
  loading,
  selected,
  multiple = true,
  searchPlaceholder,
  emptyText,
  confirmLabel,
  onCancel,
  onConfirm,
}: {
  open: boolean;
  label: string;
  items: readonly PickerItem[];
  loading: boolean;
  selected: readonly string[];
  multiple?: boolean;
  searchPlaceholder: string;
  emptyText: string;
  confirmLabel?: string;
  onCancel: () => void;
  onConfirm: (ids: string[]) => void;
}) {
  const { t } = useConsoleLocale();
  const [search, setSearch] = useState("");
  const [chosen, setChosen] = useState<string[]>([]);
  useEffect(() => {
    if (!open) return;
    setSearch("");
    setChosen([...selected]);
    // Each opening starts from the selection of that moment.
  }, [open]);
  const listed = useMemo(() => filterPickerItems(items, search), [items, search]);

  return (
    <DialogShell
      open={open}
      onOpenChange={(next) => !next && onCancel()}
      title={t("agentDraft.selectCapability", { label })}
      className="w-[min(94vw,36rem)]"
      testId="resource-picker-dialog"
      footer={
        <>
          <Button variant="outline" onClick={onCancel}>
            {t("common.cancel")}
          </Button>
          <Button onClick={() => onConfirm(chosen)}>{confirmLabel ?? t("common.useSelectedItems")}</Button>
        </>
      }
    >
      <Input
        type="search"
        value={search}
        aria-label={searchPlaceholder}
        placeholder={searchPlaceholder}
        onChange={(event) => setSearch(event.target.value)}
      />
      <div className="flex max-h-80 min-h-24 flex-col gap-1 overflow-y-auto rounded-md border border-zinc-200 p-1 dark:border-zinc-800">
        {loading ? (
          <p className="p-3 text-sm text-zinc-500">{t("common.loading")}</p>
        ) : listed.length === 0 ? (
          <p className="p-3 text-sm text-zinc-500">{emptyText}</p>
        ) : (
          listed.map((item) => {
            const checked = chosen.includes(item.id);
            return (
              <label
                key={item.id}
                data-item-id={item.id}
                className={cn(
                  "flex cursor-pointer items-start gap-2 rounded-md px-2 py-1.5 text-sm hover:bg-zinc-100 dark:hover:bg-zinc-900",
                  checked && "bg-zinc-100 dark:bg-zinc-900",
                )}
              >
                <input
                  type={multiple ? "checkbox" : "radio"}
                  className="mt-1 accent-zinc-900 dark:accent-zinc-100"
                  checked={checked}
                  onChange={() => setChosen((current) => toggleChoice(current, item.id, multiple))}
                />
                {item.icon && (
                  <span className="mt-0.5 shrink-0" aria-hidden>
                    {item.icon}
                  </span>
                )}
                <span className="flex min-w-0 flex-col">
                  <span className="truncate font-medium">{item.title}</span>
                  {item.meta && <span className="truncate text-xs text-zinc-500">{item.meta}</span>}
                  {item.description && (
                    <span className="line-clamp-2 text-xs text-zinc-500 dark:text-zinc-400">{item.description}</span>
                  )}
                </span>
              </label>
            );
          })
        )}
      </div>
    </DialogShell>
  );
}
