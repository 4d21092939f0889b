import { Dialog } from "@base-ui/react/dialog";
import { X } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Badge } from "../../../ui/badge";
import { Button } from "../../../ui/button";
import { StatusBadge } from "../../../ui/status-badge";
import type { ConnectorChannel } from "../api/connection-records";
import {
  authStatusWord,
  channelFooter,
  channelStatusWord,
  connectionStatusText,
  missingDescriptorKey,
  toolStatusText,
  trustKey,
} from "../model/channel-model";
import { channelCardId, connectorDescription, connectorDisplayName, descriptorTarget } from "../model/connector-text";

function Section({ title, children }: { title: ReactNode; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-2 rounded-lg border border-zinc-200 p-4 dark:border-zinc-800">
      <h3 className="text-sm font-medium text-zinc-900 dark:text-zinc-100">{title}</h3>
      {children}
    </section>
  );
}

function Row({ label, children }: { label: ReactNode; children: ReactNode }) {
  return (
    <>
      <dt className="text-zinc-500 dark:text-zinc-400">{label}</dt>
      <dd className="min-w-0 break-words text-zinc-900 dark:text-zinc-100">{children}</dd>
    </>
  );
}

/** The channel's details: its card, statuses and first connection descriptor. */
export function ConnectionDrawer({
  channel,
  onOpenChange,
}: {
  channel: ConnectorChannel | undefined;
  onOpenChange: (open: boolean) => void;
}) {
  const { t, i18n } = useTranslation();
  const locale = i18n.language;
  const show = (text: { key: string } | { raw: string }) => ("key" in text ? t(text.key) : text.raw);
  return (
    <Dialog.Root open={channel !== undefined} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-40 bg-black/30" />
        <Dialog.Popup
          data-testid="connection-drawer"
          className="fixed top-0 right-0 z-40 flex h-full w-[min(100vw,46rem)] flex-col border-l border-zinc-200 bg-white shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950"
        >
          {channel ? (
            <>
              <header className="flex items-start gap-3 border-b border-zinc-200 px-5 py-4 dark:border-zinc-800">
                <div className="min-w-0 flex-1">
                  <Dialog.Title className="truncate text-base font-semibold text-zinc-900 dark:text-zinc-50">
                    {connectorDisplayName(channel.connector, locale) || channelCardId(channel)}
                  </Dialog.Title>
                  <Dialog.Description className="text-xs text-zinc-500 dark:text-zinc-400">
                    {connectorDescription(channel.connector, locale) || t("connections.noDescription")}
                  </Dialog.Description>
                </div>
                <Dialog.Close render={<Button variant="ghost" size="icon" aria-label={t("common.close")} />}>
                  <X aria-hidden />
                </Dialog.Close>
              </header>
              <div className="flex min-h-0 flex-1 flex-col gap-4 overflow-auto px-5 py-4">
                <CardSection channel={channel} />
                <DescriptorSection channel={channel} show={show} />
              </div>
              <footer
                className="border-t border-zinc-200 px-5 py-3 font-mono text-xs break-all text-zinc-500 dark:border-zinc-800 dark:text-zinc-400"
                data-testid="connection-drawer-footer"
              >
                {channelFooter(channel)}
              </footer>
            </>
          ) : null}
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

function CardSection({ channel }: { channel: ConnectorChannel }) {
  const { t } = useTranslation();
  const connector = channel.connector;
  const auth = authStatusWord(channel.auth_status);
  const link = channelStatusWord(channel.channel_status);
  const profiles = connector.supported_profiles.slice(0, 3);
  return (
    <Section
      title={
        <span className="flex items-center gap-2">
          {t("connections.connectorCardLayer")}
          <Badge>{connector.connector_card?.schema || "orvane.connector/v1"}</Badge>
        </span>
      }
    >
      <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1.5 text-sm">
        <Row label={t("adminConnectors.detailAuthFlows")}>{connector.auth_flow_count}</Row>
        <Row label={t("connections.loginFlow")}>{connector.connector_card?.ui.login_flow?.flow_id || "-"}</Row>
        <Row label={t("connections.supportedProfiles")}>
          {profiles.length > 0 ? (
            <span className="flex flex-wrap gap-1">
              {profiles.map((profile) => (
                <Badge key={profile}>{profile}</Badge>
              ))}
            </span>
          ) : (
            t("common.noRecord")
          )}
        </Row>
        <Row label={t("connections.authStatus")}>{t(auth.key)}</Row>
        <Row label={t("connections.channelStatus")}>{t(link.key)}</Row>
      </dl>
      <div className="flex flex-wrap gap-2">
        <StatusBadge tone={auth.tone}>{t(auth.key)}</StatusBadge>
        <StatusBadge tone={link.tone}>{t(link.key)}</StatusBadge>
        <StatusBadge tone="info">{t(trustKey(connector.trust_level))}</StatusBadge>
      </div>
    </Section>
  );
}

function DescriptorSection({
  channel,
  show,
}: {
  channel: ConnectorChannel;
  show: (text: { key: string } | { raw: string }) => string;
}) {
  const { t, i18n } = useTranslation();
  const descriptor = channel.connection_descriptors[0];
  if (!descriptor)
    return (
      <Section title={t("connections.connectionDescriptorLayer")}>
        <p className="text-sm text-zinc-500 dark:text-zinc-400">{t(missingDescriptorKey(channel))}</p>
      </Section>
    );
  const tools = descriptor.tools;
  return (
    <Section title={t("connections.connectionDescriptorLayer")}>
      <div>
        <Badge data-testid="connection-descriptor-status">
          {show(connectionStatusText(descriptor.connection.status))}
        </Badge>
      </div>
      <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1.5 text-sm">
        <Row label={t("connections.target")}>
          {descriptorTarget(descriptor, channel.connector, i18n.language) || "-"}
        </Row>
        <Row label={t("connections.availableTools")}>{tools.length}</Row>
      </dl>
      {tools.length === 0 ? (
        <p className="text-sm text-zinc-500 dark:text-zinc-400">{t("connections.noAvailableTools")}</p>
      ) : (
        <ul className="flex flex-col gap-1 text-sm">
          {tools.slice(0, 3).map((tool, index) => (
            <li key={`${tool.tool_id}-${index}`} className="flex items-center justify-between gap-3">
              <span className="truncate font-mono text-xs text-zinc-700 dark:text-zinc-300">{tool.tool_id || "-"}</span>
              <Badge>{show(toolStatusText(tool.status))}</Badge>
            </li>
          ))}
        </ul>
      )}
    </Section>
  );
}
