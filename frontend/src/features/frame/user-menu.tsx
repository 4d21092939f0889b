import { Menu } from "@base-ui/react/menu";
import { Tooltip } from "@base-ui/react/tooltip";
import { ChevronsUpDown, LogOut, Settings } from "lucide-react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { buttonClassName } from "@orvane/business/ui/button";

const itemClassName =
  "flex cursor-default items-center gap-2 rounded-md px-2 py-1.5 text-sm text-zinc-800 outline-none select-none data-[highlighted]:bg-zinc-100 dark:text-zinc-200 dark:data-[highlighted]:bg-zinc-800 [&_svg]:size-4";

export function UserMenu({
  userName,
  onOpenSettings,
  onSignOut,
}: {
  userName: string;
  onOpenSettings: () => void;
  onSignOut: () => void;
}) {
  const { t } = useConsoleLocale();
  return (
    <Menu.Root>
      <Menu.Trigger
        aria-label={userName}
        data-testid="user-menu"
        className={buttonClassName("ghost", "md", "w-full justify-start px-2")}
      >
        <Settings aria-hidden />
        <span className="min-w-0 flex-1 truncate text-left">{userName}</span>
        <ChevronsUpDown aria-hidden className="text-zinc-400" />
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Positioner side="top" align="start" sideOffset={8} className="z-50 outline-none">
          <Menu.Popup className="min-w-52 rounded-lg border border-zinc-200 bg-white p-1 shadow-lg outline-none dark:border-zinc-700 dark:bg-zinc-900">
            <div className="flex items-center gap-2 py-1 pr-1 pl-2">
              <span className="min-w-0 flex-1 truncate text-sm font-medium text-zinc-900 dark:text-zinc-100">
                {userName}
              </span>
              <Tooltip.Root>
                <Tooltip.Trigger
                  render={
                    <Menu.Item
                      aria-label={t("app.logout")}
                      data-testid="user-menu-sign-out"
                      onClick={onSignOut}
                      className={buttonClassName(
                        "ghost",
                        "icon",
                        "data-[highlighted]:bg-zinc-100 dark:data-[highlighted]:bg-zinc-800",
                      )}
                    />
                  }
                >
                  <LogOut aria-hidden />
                </Tooltip.Trigger>
                <Tooltip.Portal>
                  <Tooltip.Positioner side="top" sideOffset={6} className="z-50">
                    <Tooltip.Popup className="rounded-md bg-zinc-900 px-2 py-1 text-xs text-white shadow-md dark:bg-zinc-100 dark:text-zinc-900">
                      {t("app.logout")}
                    </Tooltip.Popup>
                  </Tooltip.Positioner>
                </Tooltip.Portal>
              </Tooltip.Root>
            </div>
            <Menu.Separator className="my-1 h-px bg-zinc-200 dark:bg-zinc-800" />
            <Menu.Item className={itemClassName} onClick={onOpenSettings}>
              <Settings aria-hidden />
              {t("common.settings")}
            </Menu.Item>
          </Menu.Popup>
        </Menu.Positioner>
      </Menu.Portal>
    </Menu.Root>
  );
}
