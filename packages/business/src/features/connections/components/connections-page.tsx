import { LoaderCircle, Plus, RefreshCw } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { DataTable, DataTableActions } from "../../../data-table";
import { Button } from "../../../ui/button";
import { EmptyState } from "../../../ui/feedback";
import type { Connector, ConnectorChannel, UserConnectorId } from "../api/connection-records";
import { useChannels } from "../api/list-channels";
import { useSessionNames } from "../api/list-session-names";
import { useLogoutChannel } from "../api/logout-channel";
import { useOpenChannel } from "../api/open-channel";
import { openRequestFor, openedAlreadyBound } from "../model/channel-model";
import { catalogCardId, channelCardId } from "../model/connector-text";
import { AuthDialog } from "./auth-dialog";
import { channelName, connectionColumns } from "./connection-columns";
import { ConnectionCreateDialog } from "./connection-create-dialog";
import { ConnectionDeleteDialog } from "./connection-delete-dialog";
import { ConnectionDrawer } from "./connection-drawer";
import type { AuthTarget } from "./use-auth-dialog";

export function ConnectionsPage() {
  const { t, i18n } = useTranslation();
  const locale = i18n.language;
  const list = useChannels();
  const sessions = useSessionNames();
  const open = useOpenChannel();
  const logout = useLogoutChannel();
  const rows = useMemo(() => list.data ?? [], [list.data]);
  const [drawerId, setDrawerId] = useState<UserConnectorId | null>(null);
  const [deleting, setDeleting] = useState<ConnectorChannel | null>(null);
  const [creating, setCreating] = useState(false);
  const [authTarget, setAuthTarget] = useState<AuthTarget | null>(null);
  const loggingOut = logout.isPending ? (logout.variables ?? "") : "";

  const openFailed = (error: unknown) => toast.error(shownErrorText(error));

  const authenticate = (channel: ConnectorChannel) => {
    const cardId = channelCardId(channel);
    if (channel.channel_status === "connected") {
      setAuthTarget({ connector: channel.connector, cardId, channelId: channel.connector_channel_id, pending: false });
      return;
    }
    open.mutate(
      { user_connector_id: channel.id },
      {
        onSuccess: (result) => {
          void list.refetch();
          setAuthTarget({
            connector: channel.connector,
            cardId,
            channelId: result.connector_channel_id,
            pending: false,
          });
        },
        onError: openFailed,
      },
    );
  };

  const choose = (connector: Connector) => {
    const cardId = catalogCardId(connector);
    open.mutate(openRequestFor(connector, rows), {
      onSuccess: (result) => {
        setCreating(false);
        if (openedAlreadyBound(connector, result)) {
          void list.refetch();
          toast.success(t("connections.authSuccess"));
          return;
        }
        setAuthTarget({ connector, cardId, channelId: result.connector_channel_id, pending: true });
      },
      onError: (error) => {
        setCreating(false);
        openFailed(error);
      },
    });
  };

  const columns = useMemo(
    () =>
      connectionColumns(t, {
        locale,
        sessionNames: sessions.data,
        opening: open.isPending,
        loggingOut,
        onDetails: (channel) => setDrawerId(channel.id),
        onAuthenticate: authenticate,
        onLogout: (channel) =>
          logout.mutate(channel.id, {
            onSuccess: () => toast.success(t("connections.logoutSuccess")),
            onError: openFailed,
          }),
        onDelete: setDeleting,
      }),
    // the handlers only read state through their arguments and stable hooks
    [t, locale, sessions.data, open.isPending, loggingOut, rows],
  );

  return (
    <div className="flex min-w-0 flex-col gap-4 p-6" data-testid="connections-page">
      <DataTable<ConnectorChannel>
        ariaLabel={t("menu.connections")}
        title={t("menu.connections")}
        columns={columns}
        data={rows}
        getRowId={(channel) => channel.id}
        getRowProps={(channel) => ({
          "data-channel-id": channel.id,
          "data-card-id": channelCardId(channel),
          "data-state": channel.id === drawerId ? "selected" : undefined,
        })}
        queryState={{ isError: list.isError, error: list.error, isPending: list.isPending, refetch: list.refetch }}
        state={
          list.isPending ? (
            <EmptyState
              icon={<LoaderCircle className="animate-spin" aria-hidden />}
              title={t("common.reading")}
              description={t("connections.readingDescription")}
            />
          ) : undefined
        }
        emptyState={<EmptyState title={t("connections.emptyTitle")} description={t("connections.emptyDescription")} />}
        actions={
          <DataTableActions
            commands={
              <>
                <Button variant="outline" size="sm" disabled={list.isFetching} onClick={() => void list.refetch()}>
                  <RefreshCw className={list.isFetching ? "animate-spin" : undefined} aria-hidden />
                  {list.isFetching ? t("common.refreshing") : t("common.refresh")}
                </Button>
                <Button size="sm" disabled={open.isPending} onClick={() => setCreating(true)}>
                  {open.isPending ? <LoaderCircle className="animate-spin" aria-hidden /> : <Plus aria-hidden />}
                  {t("connections.createConnectionAction")}
                </Button>
              </>
            }
          />
        }
      />
      <ConnectionDrawer
        channel={rows.find((channel) => channel.id === drawerId)}
        onOpenChange={(next) => (next ? undefined : setDrawerId(null))}
      />
      <ConnectionDeleteDialog
        channel={deleting}
        name={deleting ? channelName(deleting, locale) : ""}
        onClose={() => setDeleting(null)}
      />
      <ConnectionCreateDialog
        open={creating}
        channels={rows}
        opening={open.isPending}
        onOpenChange={setCreating}
        onChoose={choose}
      />
      <AuthDialog target={authTarget} onClose={() => setAuthTarget(null)} />
    </div>
  );
}
