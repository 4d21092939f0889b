import { Dialog } from "@base-ui/react/dialog";
import { LoaderCircle, Plug } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/button";
import { StatusBadge } from "../../../ui/status-badge";
import type { Connector, ConnectorChannel } from "../api/connection-records";
import { useCatalog } from "../api/list-catalog";
import { creatableConnectors, healthWord } from "../model/channel-model";
import { catalogCardId, connectorDescription, connectorDisplayName } from "../model/connector-text";

/** The catalogue connectors the user may open a channel of; choosing one opens it. */
export function ConnectionCreateDialog({
  open,
  channels,
  opening,
  onOpenChange,
  onChoose,
}: {
  open: boolean;
  channels: ConnectorChannel[];
  opening: boolean;
  onOpenChange: (open: boolean) => void;
  onChoose: (connector: Connector) => void;
}) {
  const { t, i18n } = useTranslation();
  const catalog = useCatalog(open);
  const offers = creatableConnectors(catalog.data ?? [], channels);
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-50 bg-black/40" />
        <Dialog.Popup
          data-testid="connection-create-dialog"
          className="fixed top-1/2 left-1/2 z-50 flex w-[min(94vw,32rem)] -translate-x-1/2 -translate-y-1/2 flex-col gap-4 rounded-xl border border-zinc-200 bg-white p-5 shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950"
        >
          <div className="flex flex-col gap-1">
            <Dialog.Title className="text-base font-semibold text-zinc-900 dark:text-zinc-50">
              {t("connections.createDialogTitle")}
            </Dialog.Title>
            <Dialog.Description className="text-sm text-zinc-500 dark:text-zinc-400">
              {t("connections.createDialogDescription")}
            </Dialog.Description>
          </div>
          {catalog.isPending ? (
            <div className="flex items-center gap-2 py-6 text-sm text-zinc-500 dark:text-zinc-400">
              <LoaderCircle className="size-4 animate-spin" aria-hidden />
              {t("common.reading")}
            </div>
          ) : offers.length === 0 ? (
            <p className="py-6 text-center text-sm text-zinc-500 dark:text-zinc-400">
              {catalog.isError ? t("auth.operationFailed") : t("connections.noCreatableConnectors")}
            </p>
          ) : (
            <ul className="flex max-h-80 flex-col gap-2 overflow-auto" aria-label={t("connections.createDialogTitle")}>
              {offers.map((connector) => {
                const cardId = catalogCardId(connector);
                const health = healthWord(connector.health_status);
                return (
                  <li key={`${connector.id}\u0000${cardId}`}>
                    <button
                      type="button"
                      data-card-id={cardId}
                      disabled={opening}
                      onClick={() => onChoose(connector)}
                      className="flex w-full items-center gap-3 rounded-lg border border-zinc-200 px-3 py-2.5 text-left hover:bg-zinc-50 focus-visible:ring-2 focus-visible:ring-zinc-400 focus-visible:outline-none disabled:pointer-events-none disabled:opacity-50 dark:border-zinc-800 dark:hover:bg-zinc-900"
                    >
                      <Plug className="size-4 shrink-0 text-zinc-500 dark:text-zinc-400" aria-hidden />
                      <span className="flex min-w-0 flex-1 flex-col">
                        <span className="truncate text-sm font-medium text-zinc-900 dark:text-zinc-100">
                          {connectorDisplayName(connector, i18n.language) || cardId}
                        </span>
                        <span className="truncate text-xs text-zinc-500 dark:text-zinc-400">
                          {connectorDescription(connector, i18n.language) || t("connections.noDescription")}
                        </span>
                      </span>
                      <StatusBadge tone={health.tone}>{t(health.key)}</StatusBadge>
                    </button>
                  </li>
                );
              })}
            </ul>
          )}
          <div className="flex justify-end">
            <Button variant="outline" onClick={() => onOpenChange(false)}>
              {t("common.cancel")}
            </Button>
          </div>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
