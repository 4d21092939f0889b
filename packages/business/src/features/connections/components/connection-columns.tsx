import type { ColumnDef } from "@tanstack/react-table";
import type { TFunction } from "i18next";
import { Eye, KeyRound, LogOut, MessageSquare, Plug, Trash2 } from "lucide-react";
import { Link } from "react-router";
import { PrimaryCell, RowActionButton, RowActions } from "../../../data-table";
import { StatusBadge } from "../../../ui/status-badge";
import type { ConnectorChannel } from "../api/connection-records";
import { authStatusWord, channelStatusWord } from "../model/channel-model";
import { channelCardId, channelTarget, connectorDescription, connectorDisplayName } from "../model/connector-text";

export interface ConnectionRowActions {
  locale: string;
  sessionNames: Map<string, string> | undefined;
  /** a channel is being opened: authenticate buttons wait */
  opening: boolean;
  /** the channel being logged out, "" when none */
  loggingOut: string;
  onDetails: (channel: ConnectorChannel) => void;
  onAuthenticate: (channel: ConnectorChannel) => void;
  onLogout: (channel: ConnectorChannel) => void;
  onDelete: (channel: ConnectorChannel) => void;
}

export const channelName = (channel: ConnectorChannel, locale: string) =>
  connectorDisplayName(channel.connector, locale) || channelCardId(channel);

export function connectionColumns(t: TFunction, actions: ConnectionRowActions): ColumnDef<ConnectorChannel>[] {
  const name = (channel: ConnectorChannel) => channelName(channel, actions.locale);
  return [
    {
      id: "name",
      header: () => t("common.name"),
      meta: { width: "primary" },
      cell: ({ row }) => <PrimaryCell icon={<Plug aria-hidden />}>{name(row.original)}</PrimaryCell>,
    },
    {
      id: "channelStatus",
      header: () => t("connections.channelStatus"),
      meta: { width: "compact" },
      cell: ({ row }) => {
        const word = channelStatusWord(row.original.channel_status);
        return <StatusBadge tone={word.tone}>{t(word.key)}</StatusBadge>;
      },
    },
    {
      id: "authStatus",
      header: () => t("connections.authStatus"),
      // "Not authenticated" does not fit the compact width
      meta: { width: "secondary" },
      cell: ({ row }) => {
        const word = authStatusWord(row.original.auth_status);
        return <StatusBadge tone={word.tone}>{t(word.key)}</StatusBadge>;
      },
    },
    {
      id: "target",
      header: () => t("connections.target"),
      meta: { width: "secondary", truncate: true },
      cell: ({ row }) => channelTarget(row.original, actions.locale) || "-",
    },
    {
      id: "session",
      header: () => t("connections.dedicatedSession"),
      meta: { width: "reference" },
      cell: ({ row }) => {
        const id = row.original.session_id;
        if (!id) return null;
        const label = actions.sessionNames?.get(id) || id;
        return (
          <Link
            to={`/app/sessions?sessionId=${encodeURIComponent(id)}`}
            aria-label={t("connections.openSessionAction")}
            title={label}
            className="inline-flex max-w-full min-w-0 items-center gap-1.5 text-sm text-sky-700 hover:underline dark:text-sky-400"
          >
            <MessageSquare className="size-3.5 shrink-0" aria-hidden />
            <span className="truncate">{label}</span>
          </Link>
        );
      },
    },
    {
      id: "description",
      header: () => t("common.description"),
      meta: { width: "content", tone: "muted", truncate: true },
      cell: ({ row }) => connectorDescription(row.original.connector, actions.locale) || t("connections.noDescription"),
    },
    {
      id: "actions",
      header: () => t("common.actions"),
      meta: { width: "actions", align: "right", sticky: "right" },
      cell: ({ row }) => {
        const channel = row.original;
        return (
          <RowActions>
            <RowActionButton label={t("common.details")} icon={<Eye />} onClick={() => actions.onDetails(channel)} />
            {channel.auth_status === "authenticated" ? (
              <RowActionButton
                label={`${t("connections.logoutAction")} ${name(channel)}`}
                icon={<LogOut />}
                disabled={actions.loggingOut !== ""}
                onClick={() => actions.onLogout(channel)}
              />
            ) : (
              <>
                <RowActionButton
                  label={`${t("connections.authenticateAction")} ${name(channel)}`}
                  icon={<KeyRound />}
                  disabled={!channel.id || actions.opening}
                  onClick={() => actions.onAuthenticate(channel)}
                />
                <RowActionButton
                  label={t("connections.deleteActionLabel")}
                  icon={<Trash2 />}
                  variant="destructive"
                  onClick={() => actions.onDelete(channel)}
                />
              </>
            )}
          </RowActions>
        );
      },
    },
  ];
}
