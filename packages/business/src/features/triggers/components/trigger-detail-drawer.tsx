import { Dialog } from "@base-ui/react/dialog";
import { Check, Copy, X } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/button";
import { Badge } from "../../../ui/feedback";
import type { Trigger } from "../api/trigger-records";
import { fireCountText, nextRunText, strategyText } from "../model/schedule";
import { useCopied } from "./copy-text";
import { TriggerStatusBadge } from "./trigger-status-badge";

/** The side drawer with one trigger's settings and its run record. */
export function TriggerDetailDrawer({
  trigger,
  onClose,
  dateTime,
}: {
  trigger: Trigger | undefined;
  onClose: () => void;
  dateTime: (ms: number) => string;
}) {
  const { t } = useTranslation();
  const { copied, copy } = useCopied();
  const row = (label: string, value: ReactNode) => (
    <div className="flex flex-col gap-0.5">
      <dt className="text-xs text-zinc-500 dark:text-zinc-400">{label}</dt>
      <dd className="text-sm break-words text-zinc-900 dark:text-zinc-100">{value}</dd>
    </div>
  );
  return (
    <Dialog.Root open={trigger !== undefined} onOpenChange={(open) => (open ? undefined : onClose())}>
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-40 bg-black/30" />
        <Dialog.Popup
          data-testid="trigger-detail-drawer"
          className="fixed top-0 right-0 z-40 flex h-full w-[min(100vw,46rem)] flex-col border-l border-zinc-200 bg-white shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950"
        >
          {trigger ? (
            <>
              <header className="flex items-start gap-3 border-b border-zinc-200 px-5 py-4 dark:border-zinc-800">
                <div className="min-w-0 flex-1">
                  <Dialog.Title className="truncate text-base font-semibold text-zinc-900 dark:text-zinc-50">
                    {trigger.name || t("triggers.detailTitle")}
                  </Dialog.Title>
                  <Dialog.Description className="text-xs text-zinc-500 dark:text-zinc-400">
                    {t("triggers.detailDescription")}
                  </Dialog.Description>
                </div>
                <Dialog.Close render={<Button variant="ghost" size="icon" aria-label={t("common.close")} />}>
                  <X aria-hidden />
                </Dialog.Close>
              </header>
              <dl className="grid min-h-0 flex-1 auto-rows-min grid-cols-1 gap-4 overflow-auto px-5 py-4 sm:grid-cols-2">
                {row(t("common.status"), <TriggerStatusBadge enabled={trigger.enabled} />)}
                {row(
                  t("common.typeColumn"),
                  <Badge>{t(trigger.type === "external" ? "triggers.externalType" : "triggers.timerType")}</Badge>,
                )}
                {row(t("triggers.strategy"), strategyText(trigger, t, dateTime))}
                {row(t("triggers.nextRunColumn"), nextRunText(trigger, t, dateTime))}
                {row(
                  t("triggers.lastRunColumn"),
                  trigger.last_fire_at > 0 ? dateTime(trigger.last_fire_at) : t("triggers.neverTriggered"),
                )}
                {row(t("triggers.fireCountColumn"), fireCountText(trigger, t))}
                {row(
                  t("triggers.targetSession"),
                  <span className="font-mono">{trigger.target_session_id || "-"}</span>,
                )}
                {row(t("triggers.contextScopeLabel"), trigger.context_scope)}
                {row(
                  t("triggers.keyColumn"),
                  <Button
                    variant="outline"
                    size="sm"
                    className="max-w-full font-mono"
                    aria-label={t(copied ? "triggers.keyCopiedAriaLabel" : "triggers.copyKeyAriaLabel")}
                    onClick={() => copy(trigger.key)}
                  >
                    <span className="truncate">{trigger.key}</span>
                    {copied ? <Check aria-hidden /> : <Copy aria-hidden />}
                  </Button>,
                )}
                <div className="sm:col-span-2">
                  {row(
                    t("triggers.activationMessage"),
                    <span className="whitespace-pre-wrap">{trigger.activation_message || "-"}</span>,
                  )}
                </div>
                <div className="sm:col-span-2">
                  {row(t("triggers.lastErrorColumn"), trigger.last_error || t("triggers.noLastError"))}
                </div>
              </dl>
            </>
          ) : null}
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
