// Names, descriptions and card ids of connectors and channels, localised from the card's `i18n`.
import type { ConnectionDescriptor, Connector, ConnectorChannel } from "../api/connection-records";

export function normaliseLocale(tag: string): string {
  return tag.trim().replaceAll("_", "-").toLowerCase();
}

/** The card's entry for the locale: keys tried in sorted order, compared normalised. */
export function localisedConnector(connector: Connector, locale: string): { name: string; description: string } | null {
  const entries = connector.connector_card?.i18n ?? {};
  const wanted = normaliseLocale(locale);
  const key = Object.keys(entries)
    .sort()
    .find((candidate) => normaliseLocale(candidate) === wanted);
  const localised = key === undefined ? null : entries[key]?.connector;
  return localised ? { name: localised.name, description: localised.description } : null;
}

export function connectorDisplayName(connector: Connector, locale: string): string {
  return (
    localisedConnector(connector, locale)?.name ||
    connector.name ||
    connector.connector_card?.connector.name ||
    connector.connector_card_id
  );
}

export function connectorDescription(connector: Connector, locale: string): string {
  return (
    localisedConnector(connector, locale)?.description ||
    connector.description ||
    connector.connector_card?.connector.description ||
    ""
  );
}

export function channelCardId(channel: ConnectorChannel): string {
  return (
    channel.connector_card_id ||
    channel.connector.connector_card_id ||
    channel.connector.connector_card?.connector_card_id ||
    ""
  );
}

export function catalogCardId(connector: Connector): string {
  return connector.connector_card_id || connector.connector_card?.connector_card_id || "";
}

const sameName = (a: string, b: string) => b.trim() !== "" && a.trim().toLowerCase() === b.trim().toLowerCase();

/** A target display name equal to the connector's own name becomes its localised name. */
export function targetDisplayName(displayName: string, connector: Connector, locale: string): string {
  if (sameName(displayName, connector.name) || sameName(displayName, connector.connector_card?.connector.name ?? ""))
    return connectorDisplayName(connector, locale);
  return displayName;
}

/** The target column: "" (shown as "-") unless authenticated; else the first non-empty target word. */
export function channelTarget(channel: ConnectorChannel, locale: string): string {
  if (channel.auth_status !== "authenticated") return "";
  for (const descriptor of channel.connection_descriptors) {
    const target = descriptor.target;
    const found =
      (target.display_name && targetDisplayName(target.display_name, channel.connector, locale)) ||
      target.account_hint ||
      target.label ||
      target.provider;
    if (found) return found;
  }
  return "";
}

/** The drawer's target: localised display name, else provider, else "". */
export function descriptorTarget(descriptor: ConnectionDescriptor, connector: Connector, locale: string): string {
  const name = descriptor.target.display_name;
  return (name && targetDisplayName(name, connector, locale)) || descriptor.target.provider;
}
