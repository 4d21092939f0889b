// Connector channels and their authentication: the connector catalogue, the user's channels (open,
// logout, delete) and auth sessions for QR and form flows (start, status with QR refresh, cancel).
// A QR session waits for the control interface to scan, authorise, expire, fail or lose it (or
// expires by itself); a form session verifies its credentials on the first status call. Credentials
// are never stored, logged or echoed: only the account name (a field that is not secret) is kept as
// the account hint.
import { createHash, randomBytes } from "node:crypto";
import { ApiError, badRequest, notFound } from "../envelope.ts";
import type { Feature } from "./registry.ts";
import { SessionsStore } from "./sessions-store.ts";
import { CATALOG, type CatalogConnector, type CatalogFlow } from "./connections-catalog.ts";
import { qrPictureDataURL } from "./connections-qr-picture.ts";

export type AuthStatus = "pending" | "scanned" | "authenticated" | "expired" | "qr_refresh_required" | "failed";

export interface StoredChannel {
  id: string;
  session_id: string;
  connector_card_id: string;
  connector_channel_id: string;
  user_id: string;
  auth_status: "unknown" | "unauthenticated" | "authenticated" | "expired";
  channel_status: "unknown" | "disconnected" | "connected";
  activation_status: "inactive" | "active";
  auth_error: string;
  account_hint: string;
  resource_label: string;
  last_activated_at: number;
  last_authenticated_at: number;
}

interface AuthSession {
  auth_session_id: string;
  user_id: string;
  connector_card_id: string;
  connector_channel_id: string;
  flow_id: string;
  kind: "qr" | "form";
  resource_key: string;
  status: AuthStatus;
  message: string;
  qr_version: number;
  qr_code_image: string;
  qr_code_text: string;
  expires_at: number;
  refresh_count: number;
  created_at: number;
  /** form flows: the verdict the first status call gives, decided at start (credentials are not kept) */
  verdict: "authenticated" | "failed";
  account_hint: string;
}

const MAX_CHANNELS_PER_USER = 50;
const MAX_INPUT_CHARS = 4096;
/** A password the stand-in mail server refuses. */
export const REFUSED_PASSWORD = "wrong";

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const newId = (prefix: string) => `${prefix}${randomBytes(8).toString("hex")}`;
const str = (v: unknown) => (typeof v === "string" ? v.trim() : "");
const isQrType = (type: string) => ["qr_login", "qr"].includes(type.trim().toLowerCase());

function defaultFlow(connector: CatalogConnector): CatalogFlow | undefined {
  const flows = connector.connector_card.auth_flows;
  const wanted = connector.connector_card.ui.login_flow?.flow_id.trim() ?? "";
  return flows.find((f) => wanted !== "" && f.id === wanted) ?? flows[0];
}

/** The descriptor a bound channel exposes. */
function descriptorOf(channel: StoredChannel, connector: CatalogConnector, status = "connected") {
  return {
    schema: "orvane.connection/v1",
    connection: {
      id: `conn-${channel.id}`,
      connector_card_id: channel.connector_card_id,
      connector_channel_id: channel.connector_channel_id,
      profile: connector.supported_profiles[0] ?? "",
      status,
    },
    // without an account hint the display name is the connector's own name (the console shows its
    // localised name instead)
    target: {
      display_name: channel.account_hint ? "" : connector.name,
      account_hint: channel.account_hint,
      label: channel.resource_label,
      provider: connector.vendor,
    },
    tools: connector.connector_card.tools.map((tool, i) => ({
      tool_id: tool.tool_id,
      status: i === 0 ? "available" : "requires_reauth",
      reason: "",
      target_permission_state: i === 0 ? "granted" : "unknown",
    })),
  };
}

export const connectionsFeature: Feature = {
  name: "connections",
  register(ctx) {
    const doc = ctx.store.document<Record<string, StoredChannel[]>>("connections", () => ({}));
    const sessions = new SessionsStore(ctx.store);
    const authSessions = new Map<string, AuthSession>();
    const settings = { qr_ttl_ms: 120_000, poll_interval_millis: 1000 };

    const connectorOf = (cardId: string) => CATALOG.find((c) => c.connector_card_id === cardId);
    const channelsOf = (userId: string) => doc.get()[userId] ?? [];
    const view = (channel: StoredChannel) => {
      const connector = connectorOf(channel.connector_card_id);
      const { account_hint: _hint, resource_label: _label, ...rest } = channel;
      return {
        ...rest,
        connector: connector ?? { id: channel.connector_card_id, connector_card_id: channel.connector_card_id },
        connection_descriptors:
          connector && channel.auth_status === "authenticated" ? [descriptorOf(channel, connector)] : [],
      };
    };
    const updateChannel = (userId: string, id: string, change: (c: StoredChannel) => void) =>
      doc.update((all) => {
        const channel = (all[userId] ?? []).find((c) => c.id === id);
        if (!channel) throw notFound("connector channel not found");
        change(channel);
        return { ...channel };
      });

    const issueQr = (s: AuthSession) => {
      s.qr_version += 1;
      s.qr_code_text = `orvane-connect://${s.connector_card_id}/${s.auth_session_id}/${s.qr_version}`;
      s.qr_code_image = qrPictureDataURL(createHash("sha256").update(s.qr_code_text).digest());
      s.expires_at = Date.now() + settings.qr_ttl_ms;
      s.status = "pending";
      s.message = "";
    };
    const authResult = (s: AuthSession) => {
      const channel = channelsOf(s.user_id).find((c) => c.connector_channel_id === s.connector_channel_id);
      const connector = connectorOf(s.connector_card_id);
      return {
        auth_session_id: s.auth_session_id,
        connector_channel_id: s.connector_channel_id,
        flow_id: s.flow_id,
        message: s.message,
        qr_code_image: s.kind === "qr" ? s.qr_code_image : "",
        qr_code_text: s.kind === "qr" ? s.qr_code_text : "",
        expires_at: s.kind === "qr" ? s.expires_at : 0,
        poll_interval_millis: settings.poll_interval_millis,
        connection_descriptor:
          s.status === "authenticated" && channel && connector ? descriptorOf(channel, connector) : null,
        status: s.status,
      };
    };
    const authorise = (s: AuthSession) => {
      s.status = "authenticated";
      s.message = "";
      const channel = channelsOf(s.user_id).find((c) => c.connector_channel_id === s.connector_channel_id);
      if (!channel) return;
      const connector = connectorOf(s.connector_card_id);
      const resource = connector?.connector_card.auth_flows
        .find((f) => f.id === s.flow_id)
        ?.resource_list?.find((r) => r.resource_key === s.resource_key);
      updateChannel(s.user_id, channel.id, (c) => {
        c.auth_status = "authenticated";
        c.channel_status = "connected";
        c.activation_status = "active";
        c.auth_error = "";
        c.account_hint = s.account_hint;
        c.resource_label = resource?.label ?? "";
        c.last_authenticated_at = Date.now();
      });
    };
    /** Ages a QR session: a code past its time is expired. */
    const age = (s: AuthSession) => {
      if (s.kind === "qr" && (s.status === "pending" || s.status === "scanned") && Date.now() >= s.expires_at) {
        s.status = "expired";
        s.message = "The QR code has expired.";
      }
    };
    const lostSession = () =>
      new ApiError(404, "auth_session_not_found: the auth session does not exist or has ended", 40410);
    const sessionFor = (userId: string, body: Record<string, unknown>) => {
      const s = authSessions.get(str(body.auth_session_id));
      if (!s || s.user_id !== userId) throw lostSession();
      if (
        str(body.connector_channel_id) !== s.connector_channel_id ||
        str(body.connector_card_id) !== s.connector_card_id
      )
        throw badRequest("connector_card_id and connector_channel_id do not match the auth session");
      return s;
    };

    ctx.route("GET", "/connector-channels/catalog", () => CATALOG);
    ctx.route("GET", "/connector-channels", ({ user }) => channelsOf(user!.id).map(view));

    ctx.route("POST", "/connector-channels", ({ user, body }) => {
      if (!isObject(body)) throw badRequest("a JSON object is required");
      const cardId = str(body.connector_card_id);
      const channelId = str(body.user_connector_id);
      if ((cardId === "") === (channelId === ""))
        throw badRequest("send exactly one of connector_card_id and user_connector_id");
      const userId = user!.id;
      let channel = channelId
        ? channelsOf(userId).find((c) => c.id === channelId)
        : connectorOf(cardId)?.connector_card.supports.user_channel_mode === "multiple"
          ? undefined
          : channelsOf(userId).find((c) => c.connector_card_id === cardId);
      if (channelId && !channel) throw notFound("connector channel not found");
      if (!channel) {
        const connector = connectorOf(cardId);
        if (!connector) throw notFound("connector not found");
        if (channelsOf(userId).length >= MAX_CHANNELS_PER_USER)
          throw badRequest(`at most ${MAX_CHANNELS_PER_USER} connector channels`);
        const session = sessions.create(userId, {
          name: connector.name,
          session_type: "connector",
          goal: "",
          can_delete: false,
        });
        const created: StoredChannel = {
          id: newId("uc-"),
          session_id: session.id,
          connector_card_id: cardId,
          connector_channel_id: newId("ch-"),
          user_id: userId,
          auth_status: "unauthenticated",
          channel_status: "connected",
          activation_status: "active",
          auth_error: "",
          account_hint: "",
          resource_label: "",
          last_activated_at: Date.now(),
          last_authenticated_at: 0,
        };
        doc.update((all) => {
          (all[userId] ??= []).push(created);
        });
        channel = created;
      } else {
        channel = updateChannel(userId, channel.id, (c) => {
          c.channel_status = "connected";
          c.activation_status = "active";
          c.last_activated_at = Date.now();
        });
      }
      const connector = connectorOf(channel.connector_card_id);
      return {
        id: channel.id,
        connector_card_id: channel.connector_card_id,
        connector_channel_id: channel.connector_channel_id,
        request_id: newId("req-"),
        user_id: userId,
        connection_descriptor:
          connector && channel.auth_status === "authenticated" ? descriptorOf(channel, connector) : null,
      };
    });

    ctx.route("POST", "/connector-channels/auth/start", ({ user, body }) => {
      if (!isObject(body)) throw badRequest("a JSON object is required");
      const userId = user!.id;
      const connector = connectorOf(str(body.connector_card_id));
      if (!connector) throw notFound("connector not found");
      const channel = channelsOf(userId).find(
        (c) =>
          c.connector_channel_id === str(body.connector_channel_id) &&
          c.connector_card_id === connector.connector_card_id,
      );
      if (!channel) throw notFound("connector channel not found");
      const flowId = str(body.flow_id);
      const flow = flowId ? connector.connector_card.auth_flows.find((f) => f.id === flowId) : defaultFlow(connector);
      if (!flow) throw badRequest("unknown flow_id");
      const resourceKey = str(body.resource_key);
      if (connector.connector_card.supports.user_channel_mode === "multiple") {
        if (!resourceKey) throw badRequest("resource_key is required for this connector");
        if (!flow.resource_list?.some((r) => r.resource_key === resourceKey)) throw badRequest("unknown resource_key");
      }
      if (body.input !== undefined && !isObject(body.input)) throw badRequest("input must be an object");
      const input = (body.input ?? {}) as Record<string, unknown>;
      for (const [name, value] of Object.entries(input)) {
        const field = flow.fields.find((f) => f.name === name);
        // names only: a value may be a credential
        if (!field) throw badRequest(`input has an unknown field: ${name.slice(0, 64)}`);
        if (typeof value !== "string") throw badRequest(`input.${name} must be text`);
        if (value.length > MAX_INPUT_CHARS)
          throw badRequest(`input.${name} is longer than ${MAX_INPUT_CHARS} characters`);
      }
      const s: AuthSession = {
        auth_session_id: newId("as-"),
        user_id: userId,
        connector_card_id: connector.connector_card_id,
        connector_channel_id: channel.connector_channel_id,
        flow_id: flow.id,
        kind: isQrType(flow.type) ? "qr" : "form",
        resource_key: resourceKey,
        status: "pending",
        message: "",
        qr_version: 0,
        qr_code_image: "",
        qr_code_text: "",
        expires_at: 0,
        refresh_count: 0,
        created_at: Date.now(),
        verdict: "authenticated",
        account_hint: "",
      };
      if (s.kind === "qr") {
        issueQr(s);
      } else {
        const missing = flow.fields.find((f) => f.required && str(input[f.name]) === "");
        const secretField = flow.fields.find((f) => f.secret || f.input_type === "password");
        const account = flow.fields.find((f) => !f.secret && f.input_type !== "password" && f.required);
        if (missing) {
          s.status = "failed";
          s.message = `${missing.label || missing.name} is required.`;
        } else {
          s.message = "Verifying the account…";
          s.verdict = secretField && input[secretField.name] === REFUSED_PASSWORD ? "failed" : "authenticated";
          s.account_hint = account ? str(input[account.name]).slice(0, 120) : "";
        }
      }
      authSessions.set(s.auth_session_id, s);
      return authResult(s);
    });

    ctx.route("POST", "/connector-channels/auth/status", ({ user, body }) => {
      if (!isObject(body)) throw badRequest("a JSON object is required");
      if (body.refresh !== undefined && typeof body.refresh !== "boolean")
        throw badRequest("refresh must be a boolean");
      const s = sessionFor(user!.id, body);
      age(s);
      if (s.kind === "form" && s.status === "pending") {
        if (s.verdict === "authenticated") authorise(s);
        else {
          s.status = "failed";
          s.message = "The mail server refused the account or password.";
        }
      } else if (s.kind === "qr" && body.refresh === true && s.status !== "authenticated") {
        s.refresh_count += 1;
        issueQr(s);
      }
      return authResult(s);
    });

    ctx.route("POST", "/connector-channels/auth/cancel", ({ user, body }) => {
      if (!isObject(body)) throw badRequest("a JSON object is required");
      const s = authSessions.get(str(body.auth_session_id));
      const channel = channelsOf(user!.id).find((c) => c.connector_channel_id === str(body.connector_channel_id));
      const base = {
        auth_session_id: str(body.auth_session_id),
        connector_channel_id: str(body.connector_channel_id),
        message: "",
        connection_descriptor: null,
        auth_status: channel?.auth_status ?? "unauthenticated",
      };
      if (!s || s.user_id !== user!.id) return { ...base, status: "not_found" };
      if (s.status === "authenticated") return { ...base, auth_status: "authenticated", status: "ignored" };
      authSessions.delete(s.auth_session_id);
      return { ...base, status: "canceled" };
    });

    ctx.route("POST", "/connector-channels/:id/auth/logout", ({ user, params }) => {
      updateChannel(user!.id, params.id, (c) => {
        c.auth_status = "unauthenticated";
        c.channel_status = "disconnected";
        c.activation_status = "inactive";
        c.account_hint = "";
        c.resource_label = "";
      });
      return null;
    });

    ctx.route("DELETE", "/connector-channels/:id", ({ user, params }) => {
      const removed = doc.update((all) => {
        const list = all[user!.id] ?? [];
        const at = list.findIndex((c) => c.id === params.id);
        if (at < 0) throw notFound("connector channel not found");
        return list.splice(at, 1)[0];
      });
      for (const [id, s] of authSessions)
        if (s.connector_channel_id === removed.connector_channel_id) authSessions.delete(id);
      return null;
    });

    /* ------------------------------------------------------------- control */

    const latestQr = () =>
      [...authSessions.values()].filter((s) => s.kind === "qr").sort((a, b) => b.created_at - a.created_at)[0];
    // {action: "scan"|"authorize"|"expire"|"refresh-required"|"fail"|"lose"|"payload", auth_session_id?, qr_code_image?}
    ctx.control("POST", "connections/qr", (b) => {
      const s = typeof b.auth_session_id === "string" ? authSessions.get(b.auth_session_id) : latestQr();
      if (!s) throw notFound("no such QR auth session");
      switch (b.action) {
        case "scan":
          s.status = "scanned";
          break;
        case "authorize":
          authorise(s);
          break;
        case "expire":
          s.expires_at = Date.now() - 1;
          age(s);
          break;
        case "refresh-required":
          s.status = "qr_refresh_required";
          s.message = "A new QR code is needed.";
          break;
        case "fail":
          s.status = "failed";
          s.message = typeof b.message === "string" ? b.message : "The phone refused the sign-in.";
          break;
        case "lose":
          authSessions.delete(s.auth_session_id);
          break;
        case "payload":
          if (typeof b.qr_code_image !== "string") throw badRequest("qr_code_image is required");
          s.qr_code_image = b.qr_code_image;
          break;
        default:
          throw badRequest("action must be scan, authorize, expire, refresh-required, fail, lose or payload");
      }
      return { auth_session_id: s.auth_session_id, status: s.status };
    });
    ctx.control("GET", "connections/auth-sessions", () =>
      [...authSessions.values()].map((s) => ({
        auth_session_id: s.auth_session_id,
        user_id: s.user_id,
        connector_card_id: s.connector_card_id,
        connector_channel_id: s.connector_channel_id,
        flow_id: s.flow_id,
        kind: s.kind,
        resource_key: s.resource_key,
        status: s.status,
        refresh_count: s.refresh_count,
      })),
    );
    // {qr_ttl_ms?, poll_interval_millis?}
    ctx.control("POST", "connections/settings", (b) => {
      for (const key of ["qr_ttl_ms", "poll_interval_millis"] as const) {
        if (b[key] === undefined) continue;
        const n = b[key];
        if (typeof n !== "number" || !Number.isSafeInteger(n) || n < 0 || n > 3_600_000)
          throw badRequest(`${key} must be 0-3600000`);
        settings[key] = n;
      }
      return { ...settings };
    });
  },
};
