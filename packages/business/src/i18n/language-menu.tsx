import { Menu } from "@base-ui/react/menu";
import { Check, Languages } from "lucide-react";
import { buttonClassName } from "../ui/button";
import { cn } from "../ui/cn";
import { useConsoleLocale } from "./console-locale-provider";
import { CONSOLE_LANGUAGES, consoleLocaleShortMark } from "./locale";

/**
 * Interface language menu: a compact button with the short mark (or, with `showName`, the
 * current language's name), opening the language list.
 */
export function LanguageMenu({ className, showName = false }: { className?: string; showName?: boolean }) {
  const { locale, setLocale, t } = useConsoleLocale();
  const current = CONSOLE_LANGUAGES.find((option) => option.locale === locale);
  return (
    <Menu.Root>
      <Menu.Trigger
        aria-label={t("locale.label")}
        data-testid="language-menu"
        className={buttonClassName("ghost", "sm", cn("text-zinc-600 dark:text-zinc-300", className))}
      >
        <Languages aria-hidden />
        {showName && current ? (
          <span className="text-sm">{t(current.nameKey)}</span>
        ) : (
          <span className="text-xs font-semibold">{consoleLocaleShortMark(locale)}</span>
        )}
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Positioner side="bottom" align="end" sideOffset={6} className="z-50 outline-none">
          <Menu.Popup className="min-w-40 rounded-lg border border-zinc-200 bg-white p-1 text-sm shadow-lg outline-none dark:border-zinc-700 dark:bg-zinc-900">
            <div className="px-2 py-1.5 text-xs font-medium text-zinc-500 dark:text-zinc-400">{t("locale.label")}</div>
            <Menu.RadioGroup value={locale} onValueChange={(value) => setLocale(value)}>
              {CONSOLE_LANGUAGES.map((option) => (
                <Menu.RadioItem
                  key={option.locale}
                  value={option.locale}
                  closeOnClick
                  className="flex cursor-default items-center gap-2 rounded-md px-2 py-1.5 text-zinc-800 outline-none select-none data-[highlighted]:bg-zinc-100 dark:text-zinc-200 dark:data-[highlighted]:bg-zinc-800"
                >
                  <span className="w-6 text-xs font-semibold text-zinc-500">{option.shortMark}</span>
                  <span className="flex-1">{t(option.nameKey)}</span>
                  <Menu.RadioItemIndicator>
                    <Check aria-hidden className="size-4" />
                  </Menu.RadioItemIndicator>
                </Menu.RadioItem>
              ))}
            </Menu.RadioGroup>
          </Menu.Popup>
        </Menu.Positioner>
      </Menu.Portal>
    </Menu.Root>
  );
}
