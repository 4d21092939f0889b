// The toolbar's "Advanced settings" button and its drawer, for advanced users on real sessions;
// refused while the session compresses its context.
import { useState } from "react";
import { SlidersHorizontal } from "lucide-react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { Button } from "@orvane/business/ui/button";
import { isRealSessionId, type SessionRecord } from "../../model/session-record";
import { SessionCapabilityDrawer } from "./session-capability-drawer";

export function SessionCapabilityButton({
  session,
  advancedEnabled,
  compressing,
}: {
  session: SessionRecord | undefined;
  advancedEnabled: boolean;
  compressing: boolean;
}) {
  const { t } = useConsoleLocale();
  const [open, setOpen] = useState(false);
  if (!advancedEnabled || !session || !isRealSessionId(session.id)) return null;
  return (
    <>
      <Button
        variant="ghost"
        size="sm"
        disabled={compressing}
        title={compressing ? t("sessions.commands.frozen") : t("sessions.capability.title")}
        onClick={() => setOpen(true)}
        data-slot="capability-button"
      >
        <SlidersHorizontal aria-hidden />
        <span className="hidden lg:inline">{t("sessions.capability.title")}</span>
        <span className="sr-only lg:hidden">{t("sessions.capability.title")}</span>
      </Button>
      <SessionCapabilityDrawer session={session} open={open && !compressing} onOpenChange={setOpen} />
    </>
  );
}
