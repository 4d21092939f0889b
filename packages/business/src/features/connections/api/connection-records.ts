// Shapes of connectors, connector cards, auth flows, channels and auth results as the server sends
// them. Every record keeps keys it does not list; absent or null fields take their defaults and
// integers accept numbers or decimal strings.
import { z } from "zod";
import { defaulted, flag, integer, list, oneOf, openRecord, text } from "../../../validation/record";

export const userConnectorIdSchema = z.string().min(1).brand<"UserConnectorId">();
export type UserConnectorId = z.output<typeof userConnectorIdSchema>;

const strings = () => list(z.string());
const looseList = () => z.array(z.unknown()).optional();

export const authFlowFieldSchema = openRecord({
  name: text(),
  label: text(),
  placeholder: text(),
  help_text: text(),
  default_value: text(),
  input_type: text("text"),
  required: flag(),
  secret: flag(),
});
export type AuthFlowField = z.output<typeof authFlowFieldSchema>;

export const authFlowSchema = openRecord({
  id: text(),
  type: text(),
  title: text(),
  description: text(),
  fields: list(authFlowFieldSchema),
  resource_list: z
    .array(openRecord({ label: z.string(), resource_key: z.string() }))
    .nullish()
    .transform((value) => value ?? undefined),
  config_schema: z.unknown().optional(),
  ui_schema: z.unknown().optional(),
});
export type AuthFlow = z.output<typeof authFlowSchema>;

const localisedSchema = z
  .object({ connector: openRecord({ name: text(), description: text() }).nullish() })
  .loose()
  .nullish();

export const connectorCardSchema = openRecord({
  connector_card_id: text(),
  schema: text(),
  connector: defaulted(openRecord({ id: text(), name: text(), description: text(), vendor: text(), version: text() })),
  i18n: z
    .record(z.string(), localisedSchema)
    .nullish()
    .transform((value) => value ?? {}),
  auth_flows: list(authFlowSchema),
  ui: defaulted(
    openRecord({
      login_flow: openRecord({
        flow_id: text(),
        steps: list(openRecord({ type: text(), request_type: text(), response_type: text() })),
      })
        .nullish()
        .transform((value) => value ?? null),
    }),
  ),
  security: defaulted(
    openRecord({
      api_key_required: flag(),
      requires_signature: flag(),
      data_classes: strings(),
      trust_level: text("unknown"),
    }),
  ),
  supports: defaulted(
    openRecord({
      profiles: strings(),
      targets: list(openRecord({ label: text(), provider: text(), description: text() })),
      user_channel_mode: oneOf(["single", "multiple"], "single"),
    }),
  ),
  tools: list(
    openRecord({
      tool_id: text(),
      title: text(),
      description: text(),
      profile: text(),
      input_schema: z.unknown().optional(),
      output_schema: z.unknown().optional(),
    }),
  ),
});
export type ConnectorCard = z.output<typeof connectorCardSchema>;

export const connectorSchema = openRecord({
  id: z.string(),
  name: text(),
  description: text(),
  vendor: text(),
  version: text(),
  protocol_version: text(),
  server_base_url: text(),
  connector_card_id: text(),
  last_heartbeat_error: text(),
  api_key: text(),
  protocol: oneOf(["orvane-connector-http", "orvane-connector-ws", "orvane-connector-grpc"], "orvane-connector-http"),
  health_status: oneOf(["unknown", "online", "degraded", "unauthorized", "offline"], "unknown"),
  trust_level: oneOf(["unknown", "builtin", "verified", "third_party", "local"], "unknown"),
  api_key_configured: flag(),
  auth_flow_count: integer(),
  created_at: integer(),
  updated_at: integer(),
  last_heartbeat_at: integer(),
  supported_profiles: strings(),
  connector_card: connectorCardSchema.nullish(),
  connector_card_warnings: strings(),
  profile_definitions: looseList(),
  profile_schemas: looseList(),
});
export type Connector = z.output<typeof connectorSchema>;
export const connectorListSchema = z
  .array(connectorSchema)
  .nullish()
  .transform((items) => items ?? []);

export const connectionDescriptorSchema = openRecord({
  schema: text(),
  connection: defaulted(
    openRecord({
      id: text(),
      connector_card_id: text(),
      connector_channel_id: text(),
      profile: text(),
      status: text(),
    }),
  ),
  target: defaulted(openRecord({ display_name: text(), account_hint: text(), label: text(), provider: text() })),
  tools: list(openRecord({ tool_id: text(), status: text(), reason: text(), target_permission_state: text() })),
});
export type ConnectionDescriptor = z.output<typeof connectionDescriptorSchema>;

export const connectorChannelSchema = openRecord({
  id: userConnectorIdSchema,
  session_id: z.string(),
  connector: connectorSchema,
  connector_card_id: text(),
  connector_channel_id: text(),
  user_id: text(),
  auth_error: text(),
  auth_status: oneOf(["unknown", "unauthenticated", "authenticated", "expired"], "unknown"),
  channel_status: oneOf(["unknown", "disconnected", "connected"], "disconnected"),
  activation_status: oneOf(["inactive", "active"], "inactive"),
  connection_descriptors: list(connectionDescriptorSchema),
  last_activated_at: integer(),
  last_authenticated_at: integer(),
});
export type ConnectorChannel = z.output<typeof connectorChannelSchema>;
export const connectorChannelListSchema = z
  .array(connectorChannelSchema)
  .nullish()
  .transform((items) => items ?? []);

export const openChannelResultSchema = openRecord({
  id: text(),
  connector_card_id: text(),
  connector_channel_id: text(),
  request_id: text(),
  user_id: text(),
  connection_descriptor: connectionDescriptorSchema.nullish().transform((value) => value ?? null),
});
export type OpenChannelResult = z.output<typeof openChannelResultSchema>;

export const AUTH_RESULT_STATUSES = [
  "pending",
  "scanned",
  "authenticated",
  "expired",
  "qr_refresh_required",
  "failed",
  "unauthenticated",
] as const;
export type AuthResultStatus = (typeof AUTH_RESULT_STATUSES)[number];

export const authResultSchema = openRecord({
  auth_session_id: text(),
  connector_channel_id: text(),
  flow_id: text(),
  message: text(),
  qr_code_image: text(),
  qr_code_text: text(),
  expires_at: integer(),
  poll_interval_millis: integer(2000),
  connection_descriptor: connectionDescriptorSchema.nullish().transform((value) => value ?? null),
  status: oneOf(AUTH_RESULT_STATUSES, "pending"),
});
export type AuthResult = z.output<typeof authResultSchema>;

export const authCancelResultSchema = openRecord({
  auth_session_id: text(),
  connector_channel_id: text(),
  message: text(),
  connection_descriptor: connectionDescriptorSchema.nullish().transform((value) => value ?? null),
  auth_status: oneOf(AUTH_RESULT_STATUSES, "unauthenticated"),
  status: oneOf(["canceled", "ignored", "not_found"], "not_found"),
});
export type AuthCancelResult = z.output<typeof authCancelResultSchema>;

export const segment = (value: string) => encodeURIComponent(value);
