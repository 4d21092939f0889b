import { useEffect } from "react";
import { useLocation } from "react-router";
import { useConsoleLocale } from "../../../i18n/console-locale-provider";
import { DefaultInteractionCard } from "../../preferences";
import { InterfaceSettingsCard } from "../../appearance";
import { useMeState } from "../../me";
import { EmailSection } from "./email-section";
import { PasswordCard } from "./password-card";
import { ProfileCard } from "./profile-card";

export function AccountManagementPage() {
  const { t } = useConsoleLocale();
  const me = useMeState();
  const { hash } = useLocation();

  // An address fragment names a section: scroll it to the top once the page is there.
  useEffect(() => {
    const id = decodeURIComponent(hash.replace(/^#/, ""));
    if (!id) return;
    const frame = requestAnimationFrame(() => document.getElementById(id)?.scrollIntoView?.({ block: "start" }));
    return () => cancelAnimationFrame(frame);
  }, [hash]);

  return (
    <div className="h-full overflow-y-auto" data-testid="account-management">
      <div className="mx-auto flex w-full max-w-6xl flex-col gap-6 px-6 py-6">
        <h1 className="text-xl font-semibold text-zinc-900 dark:text-zinc-50">{t("menu.personalSettings")}</h1>
        <div className="grid gap-6 lg:grid-cols-2">
          <ProfileCard me={me.data} />
          <div id="preferences" className="scroll-mt-4">
            <InterfaceSettingsCard />
          </div>
          <PasswordCard />
          <DefaultInteractionCard />
        </div>
        <div id="email" className="scroll-mt-4">
          <EmailSection />
        </div>
      </div>
    </div>
  );
}
