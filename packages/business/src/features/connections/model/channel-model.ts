// What the connections page decides from channels and catalogue connectors: status words and
// tones, what the create dialog offers, how a channel is opened, and the drawer's fallbacks.
import type { StatusTone } from "../../../ui/status-badge";
import type { Connector, ConnectorChannel, OpenChannelResult } from "../api/connection-records";
import { catalogCardId, channelCardId } from "./connector-text";

export interface StatusWord {
  key: string;
  tone: StatusTone;
}

export function channelStatusWord(status: string): StatusWord {
  if (status === "connected") return { key: "connections.channelConnected", tone: "success" };
  if (status === "disconnected") return { key: "connections.channelDisconnected", tone: "error" };
  return { key: "connections.channelUnknown", tone: "neutral" };
}

export function authStatusWord(status: string): StatusWord {
  if (status === "authenticated") return { key: "connections.authAuthenticated", tone: "success" };
  if (status === "expired") return { key: "connections.authExpired", tone: "warning" };
  if (status === "unauthenticated") return { key: "connections.authUnauthenticated", tone: "neutral" };
  return { key: "connections.authUnknown", tone: "neutral" };
}

const HEALTH: Record<string, StatusWord> = {
  online: { key: "adminConnectors.statusOnline", tone: "success" },
  degraded: { key: "adminConnectors.statusDegraded", tone: "warning" },
  unauthorized: { key: "adminConnectors.statusUnauthorized", tone: "error" },
  offline: { key: "adminConnectors.statusOffline", tone: "error" },
};
export const healthWord = (status: string): StatusWord =>
  HEALTH[status] ?? { key: "adminConnectors.statusUnknown", tone: "neutral" };

const TRUST: Record<string, string> = {
  builtin: "adminConnectors.trustBuiltin",
  verified: "adminConnectors.trustVerified",
  third_party: "adminConnectors.trustThirdParty",
  local: "adminConnectors.trustLocal",
};
export const trustKey = (level: string) => TRUST[level] ?? "adminConnectors.trustUnknown";

const CONNECTION: Record<string, string> = {
  created: "connections.connectionCreated",
  authenticating: "connections.connectionAuthenticating",
  connected: "connections.connectionConnected",
  degraded: "connections.connectionDegraded",
  offline: "connections.connectionOffline",
  expired: "connections.connectionExpired",
  revoked: "connections.connectionRevoked",
  error: "connections.connectionError",
};
/** A translation key for known connection statuses; others are shown as they are ("" as "-"). */
export const connectionStatusText = (status: string): { key: string } | { raw: string } =>
  CONNECTION[status] ? { key: CONNECTION[status] } : { raw: status || "-" };

const TOOL: Record<string, string> = {
  available: "connections.toolAvailable",
  unavailable: "connections.toolUnavailable",
  denied_by_target: "connections.toolDeniedByTarget",
  requires_reauth: "connections.toolRequiresReauth",
  not_supported: "connections.toolNotSupported",
};
export const toolStatusText = (status: string): { key: string } | { raw: string } =>
  TOOL[status] ? { key: TOOL[status] } : { raw: status };

export const allowsMultiple = (connector: Connector) =>
  connector.connector_card?.supports.user_channel_mode === "multiple";

/** Catalogue connectors the user may open: multi-channel cards, and cards the user has no channel of. */
export function creatableConnectors(catalog: Connector[], channels: ConnectorChannel[]): Connector[] {
  const held = new Set(channels.map(channelCardId).filter((id) => id !== ""));
  return catalog.filter((connector) => allowsMultiple(connector) || !held.has(catalogCardId(connector)));
}

/** Opening from the catalogue: reopen the user's channel of that card when there is one. */
export function openRequestFor(
  connector: Connector,
  channels: ConnectorChannel[],
): { user_connector_id: string } | { connector_card_id: string } {
  const cardId = catalogCardId(connector);
  const existing = channels.find((channel) => channelCardId(channel) === cardId);
  return existing ? { user_connector_id: existing.id } : { connector_card_id: cardId };
}

const BOUND = new Set(["connected", "degraded", "offline", "error"]);
/** An opened single-channel connector whose descriptor says it is already bound needs no authentication. */
export function openedAlreadyBound(connector: Connector, result: OpenChannelResult): boolean {
  return !allowsMultiple(connector) && BOUND.has(result.connection_descriptor?.connection.status ?? "");
}

/** The drawer's text when a channel has no connection descriptor. */
export function missingDescriptorKey(channel: ConnectorChannel): string {
  if (channel.channel_status !== "connected") return "connections.channelDisconnectedDescription";
  return channel.auth_status === "authenticated"
    ? "connections.descriptorUnavailableDescription"
    : "connections.unboundDescription";
}

/** The drawer's footer: channel id, else vendor / version / protocol, else the card id. */
export function channelFooter(channel: ConnectorChannel): string {
  if (channel.connector_channel_id) return channel.connector_channel_id;
  const { vendor, version, protocol } = channel.connector;
  const joined = [vendor, version, protocol].filter((part) => part !== "").join(" / ");
  return joined || channelCardId(channel);
}
