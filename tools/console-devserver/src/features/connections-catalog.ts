// The connector catalogue the dev server offers: a QR connector (one channel per user), a form
// connector with a masked password field, and a connector that allows several channels per user,
// each bound to a resource, with a QR and a form flow.

export interface CatalogField {
  name: string;
  label: string;
  placeholder: string;
  help_text: string;
  default_value: string;
  input_type: string;
  required: boolean;
  secret: boolean;
}

export interface CatalogFlow {
  id: string;
  type: string;
  title: string;
  description: string;
  fields: CatalogField[];
  resource_list?: { label: string; resource_key: string }[];
}

export interface CatalogConnector {
  id: string;
  name: string;
  description: string;
  vendor: string;
  version: string;
  protocol: string;
  protocol_version: string;
  connector_card_id: string;
  health_status: string;
  trust_level: string;
  api_key_configured: boolean;
  auth_flow_count: number;
  created_at: number;
  updated_at: number;
  supported_profiles: string[];
  connector_card: {
    connector_card_id: string;
    schema: string;
    connector: { id: string; name: string; description: string; vendor: string; version: string };
    i18n: Record<string, { connector: { name: string; description: string } | null }>;
    auth_flows: CatalogFlow[];
    ui: {
      login_flow: { flow_id: string; steps: { type: string; request_type: string; response_type: string }[] } | null;
    };
    security: { api_key_required: boolean; requires_signature: boolean; data_classes: string[]; trust_level: string };
    supports: {
      profiles: string[];
      targets: { label: string; provider: string; description: string }[];
      user_channel_mode: "single" | "multiple";
    };
    tools: {
      tool_id: string;
      title: string;
      description: string;
      profile: string;
      input_schema: object;
      output_schema: object;
    }[];
  };
}

const field = (f: Partial<CatalogField> & { name: string }): CatalogField => ({
  label: "",
  placeholder: "",
  help_text: "",
  default_value: "",
  input_type: "text",
  required: false,
  secret: false,
  ...f,
});

const tool = (tool_id: string, title: string, profile: string) => ({
  tool_id,
  title,
  description: `${title} through the connector`,
  profile,
  input_schema: { type: "object" },
  output_schema: { type: "object" },
});

const CREATED = Date.UTC(2026, 0, 5, 8, 0, 0);

function connector(c: {
  key: string;
  name: string;
  zhName: string;
  description: string;
  zhDescription: string;
  vendor: string;
  health: string;
  trust: string;
  mode: "single" | "multiple";
  flows: CatalogFlow[];
  loginFlow: string;
  profiles: string[];
  tools: ReturnType<typeof tool>[];
  schema?: string;
}): CatalogConnector {
  return {
    id: `connector-${c.key}`,
    name: c.name,
    description: c.description,
    vendor: c.vendor,
    version: "1.4.0",
    protocol: "orvane-connector-http",
    protocol_version: "1",
    connector_card_id: c.key,
    health_status: c.health,
    trust_level: c.trust,
    api_key_configured: true,
    auth_flow_count: c.flows.length,
    created_at: CREATED,
    updated_at: CREATED,
    supported_profiles: c.profiles,
    connector_card: {
      connector_card_id: c.key,
      schema: c.schema ?? "",
      connector: {
        id: `connector-${c.key}`,
        name: c.name,
        description: c.description,
        vendor: c.vendor,
        version: "1.4.0",
      },
      i18n: {
        zh_CN: { connector: { name: c.zhName, description: c.zhDescription } },
        "en-US": { connector: { name: c.name, description: c.description } },
      },
      auth_flows: c.flows,
      ui: {
        login_flow: c.loginFlow
          ? { flow_id: c.loginFlow, steps: [{ type: "auth", request_type: "start", response_type: "status" }] }
          : null,
      },
      security: { api_key_required: true, requires_signature: false, data_classes: ["messages"], trust_level: c.trust },
      supports: { profiles: c.profiles, targets: [], user_channel_mode: c.mode },
      tools: c.tools,
    },
  };
}

export const CATALOG: CatalogConnector[] = [
  connector({
    key: "relay-chat",
    name: "Relay Chat",
    zhName: "接力聊天",
    description: "Messages from your Relay Chat account reach your agent.",
    zhDescription: "把接力聊天账号的消息交给你的智能体。",
    vendor: "Relay Labs",
    health: "online",
    trust: "builtin",
    mode: "single",
    loginFlow: "qr",
    profiles: ["messaging", "contacts"],
    tools: [
      tool("relay.send_message", "Send a message", "messaging"),
      tool("relay.list_contacts", "List contacts", "contacts"),
    ],
    flows: [{ id: "qr", type: "qr_login", title: "Scan with the Relay app", description: "", fields: [] }],
  }),
  connector({
    key: "mail-bridge",
    name: "Mail Bridge",
    zhName: "邮件桥",
    description: "Reads and sends mail through your IMAP account.",
    zhDescription: "通过你的 IMAP 账号收发邮件。",
    vendor: "Orvane Samples",
    health: "degraded",
    trust: "verified",
    mode: "single",
    loginFlow: "",
    profiles: ["mail"],
    schema: "orvane.connector/v1",
    tools: [tool("mail.search", "Search mail", "mail")],
    flows: [
      {
        id: "credentials",
        type: "Form",
        title: "Account and password",
        description: "",
        fields: [
          field({ name: "account", label: "Mail account", placeholder: "name@example.com", required: true }),
          field({
            name: "password",
            label: "Password",
            input_type: "password",
            secret: true,
            required: true,
            help_text: "Used once to sign in; not kept.",
          }),
          field({ name: "imap host", label: "IMAP host", default_value: "imap.example.com" }),
        ],
      },
    ],
  }),
  connector({
    key: "team-hub",
    name: "Team Hub",
    zhName: "团队中心",
    description: "One channel per team workspace.",
    zhDescription: "每个团队工作区一个通道。",
    vendor: "Hub Inc.",
    health: "offline",
    trust: "third_party",
    mode: "multiple",
    loginFlow: "",
    profiles: ["messaging", "files", "calendar", "tasks"],
    tools: [tool("hub.post", "Post to a room", "messaging")],
    flows: [
      {
        id: "hub-qr",
        type: " QR ",
        title: "Scan with Team Hub",
        description: "",
        fields: [],
        resource_list: [
          { label: "Sales workspace", resource_key: "ws-sales" },
          { label: "Support workspace", resource_key: "ws-support" },
        ],
      },
      {
        id: "hub-token",
        type: "form",
        title: "Bot token",
        description: "",
        fields: [field({ name: "bot_token", label: "Bot token", secret: true, required: true })],
        resource_list: [{ label: "Sales workspace", resource_key: "ws-sales" }],
      },
    ],
  }),
];
