// Small records for the connections tests, parsed through the real shapes so defaults apply.
import { authResultSchema, connectorChannelSchema, connectorSchema } from "../api/connection-records";

export const connector = (over: Record<string, unknown> = {}, card: Record<string, unknown> | null = {}) =>
  connectorSchema.parse({
    id: "c1",
    name: "Relay Chat",
    connector_card_id: "relay",
    ...(card === null ? {} : { connector_card: { connector_card_id: "relay", ...card } }),
    ...over,
  });

export const channel = (over: Record<string, unknown> = {}, connectorOver: Record<string, unknown> = {}) =>
  connectorChannelSchema.parse({
    id: "uc-1",
    session_id: "s1",
    connector: { id: "c1", name: "Relay Chat", connector_card_id: "relay", ...connectorOver },
    ...over,
  });

export const result = (over: Record<string, unknown> = {}) =>
  authResultSchema.parse({ auth_session_id: "as-1", connector_channel_id: "ch-1", ...over });
