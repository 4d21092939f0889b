import { Popover } from "@base-ui/react/popover";
import { Check, KeyRound, Plus } from "lucide-react";
import { useRef, useState } from "react";
import { useConsoleLocale } from "../../../i18n/console-locale-provider";
import { Button } from "../../../ui/button";
import { cn } from "../../../ui/cn";
import { Input } from "../../../ui/input";
import { useSecretList } from "../../secrets";
import { matchingSecrets } from "../model/email-accounts";

/**
 * A key field that opens a searchable list of the user's secrets. The search text is the value
 * itself, so a key no secret has yet may be typed. "New secret" hands the typed key to `onCreate`.
 */
export function SecretPicker({
  id,
  value,
  onChange,
  disabled,
  onCreate,
}: {
  id: string;
  value: string;
  onChange: (key: string) => void;
  disabled: boolean;
  onCreate?: (key: string) => void;
}) {
  const { t } = useConsoleLocale();
  const [open, setOpen] = useState(false);
  const search = useRef<HTMLInputElement>(null);
  const secrets = useSecretList(open);
  // a failed read shows no secrets; typing a key still works
  const all = secrets.data ?? [];
  const shown = matchingSecrets(all, value);
  const fieldLabel = t("secrets.picker.enterKeyAriaLabel");

  return (
    <Popover.Root open={open && !disabled} onOpenChange={(next) => setOpen(next && !disabled)}>
      <Popover.Trigger
        id={id}
        disabled={disabled}
        aria-label={fieldLabel}
        className={cn(
          "flex h-9 w-full items-center gap-2 rounded-md border border-zinc-200 bg-white px-3 text-left text-sm shadow-xs outline-none focus-visible:ring-2 focus-visible:ring-zinc-200 disabled:opacity-50 dark:border-zinc-700 dark:bg-zinc-900 dark:focus-visible:ring-zinc-800",
          value ? "text-zinc-900 dark:text-zinc-100" : "text-zinc-400 dark:text-zinc-500",
        )}
      >
        <KeyRound aria-hidden className="size-4 shrink-0 opacity-60" />
        <span className="truncate">{value || t("personalEmail.enterFilterExistingKeysPlaceholder") || fieldLabel}</span>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Positioner side="bottom" align="start" sideOffset={4} className="z-[60]">
          <Popover.Popup
            initialFocus={search}
            data-testid="secret-picker"
            className="w-[min(24rem,calc(100vw-2rem))] rounded-lg border border-zinc-200 bg-white p-2 text-sm shadow-lg outline-none dark:border-zinc-700 dark:bg-zinc-900"
          >
            <Input
              ref={search}
              aria-label={fieldLabel}
              placeholder={t("personalEmail.enterFilterExistingKeysPlaceholder")}
              value={value}
              spellCheck={false}
              autoComplete="off"
              onChange={(event) => onChange(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === "Enter") {
                  event.preventDefault();
                  setOpen(false);
                }
              }}
            />
            <div className="mt-2 px-1 text-xs font-medium text-zinc-500 dark:text-zinc-400">
              {t("secrets.picker.availableKeys")}
            </div>
            <ul className="mt-1 max-h-56 overflow-y-auto" role="listbox" aria-label={t("secrets.picker.availableKeys")}>
              {shown.map((secret) => (
                <li key={secret.secret_key} role="option" aria-selected={secret.secret_key === value}>
                  <button
                    type="button"
                    className="flex w-full items-start gap-2 rounded-md px-2 py-1.5 text-left hover:bg-zinc-100 dark:hover:bg-zinc-800"
                    onClick={() => {
                      onChange(secret.secret_key);
                      setOpen(false);
                    }}
                  >
                    <KeyRound aria-hidden className="mt-0.5 size-4 shrink-0 text-zinc-400" />
                    <span className="min-w-0 flex-1">
                      <span className="block truncate font-medium text-zinc-900 dark:text-zinc-100">
                        {secret.secret_key}
                      </span>
                      <span className="block truncate text-xs text-zinc-500 dark:text-zinc-400">
                        {secret.description ||
                          t(secret.has_value ? "secrets.picker.valueSet" : "secrets.picker.keySet")}
                      </span>
                    </span>
                    {secret.secret_key === value ? <Check aria-hidden className="size-4 shrink-0" /> : null}
                  </button>
                </li>
              ))}
              {shown.length === 0 ? (
                <li className="px-2 py-3 text-xs text-zinc-500 dark:text-zinc-400">
                  {t("secrets.picker.noMatchingSecrets")}
                </li>
              ) : null}
            </ul>
            <div className="mt-2 flex items-center justify-between gap-2 border-t border-zinc-100 px-1 pt-2 text-xs text-zinc-500 dark:border-zinc-800 dark:text-zinc-400">
              <span>
                {all.length > 0 ? t("commonUi.secretCount", { count: all.length }) : t("secrets.picker.keysAvailable")}
              </span>
              {onCreate ? (
                <Button
                  variant="outline"
                  size="sm"
                  onClick={() => {
                    setOpen(false);
                    onCreate(value.trim());
                  }}
                >
                  <Plus aria-hidden />
                  {t("common.secretActionLabel")}
                </Button>
              ) : null}
            </div>
          </Popover.Popup>
        </Popover.Positioner>
      </Popover.Portal>
    </Popover.Root>
  );
}
