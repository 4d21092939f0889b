import type { ReactNode } from "react";
import { Link } from "react-router";
import { ArrowLeft, LogOut } from "lucide-react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { Button } from "@orvane/business/ui/button";
import { cn } from "@orvane/business/ui/cn";
import { isMenuItemActive, type MenuGroup } from "./menu";
import { UpdateNotice } from "./update-notice";
import { WindowControlsSpacer } from "./window-controls-spacer";

export function SettingsView({
  menu,
  pathname,
  onOpenSessions,
  onSignOut,
  children,
}: {
  menu: MenuGroup[];
  pathname: string;
  onOpenSessions: () => void;
  onSignOut: () => void;
  children: ReactNode;
}) {
  const { t } = useConsoleLocale();
  return (
    <div className="fixed inset-0 flex overflow-hidden bg-white dark:bg-zinc-950">
      <aside className="flex w-72 shrink-0 flex-col border-r border-zinc-200 bg-zinc-50 dark:border-zinc-800 dark:bg-zinc-900">
        <div className="window-drag flex h-12 shrink-0 items-center gap-1 border-b border-zinc-200 px-2 dark:border-zinc-800">
          <WindowControlsSpacer />
          <Button variant="ghost" size="sm" onClick={onOpenSessions} data-testid="back-to-sessions">
            <ArrowLeft aria-hidden />
            {t("common.backToSessions")}
          </Button>
        </div>
        <nav aria-label={t("app.settingsNavigation")} className="min-h-0 flex-1 overflow-y-auto px-2 py-3">
          {menu.map((group) => (
            <div key={group.key} className="mb-4 last:mb-0">
              <div className="px-2 pb-1.5 text-xs font-medium text-zinc-500 dark:text-zinc-400">{group.title}</div>
              <ul className="flex flex-col gap-0.5">
                {group.items.map((item) => {
                  const active = isMenuItemActive(pathname, item.path);
                  const Icon = item.icon;
                  return (
                    <li key={item.key}>
                      <Link
                        to={item.path}
                        aria-current={active ? "page" : undefined}
                        data-active={active || undefined}
                        className={cn(
                          "flex h-8 items-center gap-2.5 rounded-md px-2 text-sm text-zinc-700 transition-colors hover:bg-zinc-200/60 hover:text-zinc-900 dark:text-zinc-300 dark:hover:bg-zinc-800 dark:hover:text-zinc-50",
                          active &&
                            "bg-white font-medium text-zinc-900 shadow-xs ring-1 ring-zinc-200 hover:bg-white dark:bg-zinc-800 dark:text-zinc-50 dark:ring-zinc-700 dark:hover:bg-zinc-800",
                        )}
                      >
                        <Icon aria-hidden className="size-4 shrink-0 opacity-80" />
                        <span className="truncate">{item.label}</span>
                      </Link>
                    </li>
                  );
                })}
              </ul>
            </div>
          ))}
        </nav>
        <div className="flex flex-col gap-1 border-t border-zinc-200 p-2 dark:border-zinc-800">
          <UpdateNotice />
          <Button variant="ghost" className="w-full justify-start px-2" onClick={onSignOut} data-testid="sign-out">
            <LogOut aria-hidden />
            {t("app.logout")}
          </Button>
        </div>
      </aside>
      {/* The page grows to the window's height (and scrolls here when taller). */}
      <main data-testid="settings-content" className="flex min-w-0 flex-1 flex-col overflow-y-auto *:shrink-0 *:grow">
        {children}
      </main>
    </div>
  );
}
