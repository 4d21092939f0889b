// Personal e-mail accounts: GET and POST /me/email-config (the whole configuration each time; an
// account left out is deleted) and a test send. The test send talks to the account's real SMTP
// server: it connects (TLS for "tls"), waits for the greeting and says QUIT, within a time limit. No
// mail is sent and no password is involved: accounts only name the secret that holds it.
import { connect as connectTcp, type Socket } from "node:net";
import { connect as connectTls } from "node:tls";
import { randomId } from "../auth/tokens.ts";
import { badRequest, notFound, refused } from "../envelope.ts";
import type { Feature } from "./registry.ts";

export const TLS_MODES = ["starttls", "tls", "none", ""] as const;
const MAX_ACCOUNTS = 50;

export interface EmailAccount {
  id: string;
  name: string;
  address: string;
  smtp_host: string;
  smtp_tls_mode: (typeof TLS_MODES)[number];
  imap_host: string;
  imap_tls_mode: (typeof TLS_MODES)[number];
  password_secret_key: string;
}
export interface EmailConfig {
  default_email_id: string;
  items: EmailAccount[];
}

const EMPTY: EmailConfig = { default_email_id: "", items: [] };
const str = (v: unknown) => (typeof v === "string" ? v.trim() : "");
const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const ADDRESS = /^[^\s@<>"]+@[^\s@<>"]+$/;
/** host, host:port or [v6]:port */
const HOST = /^(\[[0-9a-fA-F:.]+\]|[A-Za-z0-9.-]+)(:\d{1,5})?$/;

/** The posted configuration, checked; new accounts get an id. */
export function readEmailConfig(body: unknown): EmailConfig {
  if (!isObject(body)) throw badRequest("an e-mail configuration is required");
  if (body.items !== undefined && !Array.isArray(body.items)) throw badRequest("items must be a list");
  const raw = (body.items ?? []) as unknown[];
  if (raw.length > MAX_ACCOUNTS) throw badRequest(`at most ${MAX_ACCOUNTS} accounts`);
  const items = raw.map((item, i): EmailAccount => {
    if (!isObject(item)) throw badRequest(`items[${i}] must be an object`);
    const tls = (key: string, fallback: EmailAccount["smtp_tls_mode"]) => {
      const v = item[key] === undefined || item[key] === null ? fallback : item[key];
      if (!TLS_MODES.includes(v as EmailAccount["smtp_tls_mode"])) throw badRequest(`items[${i}].${key} must be one of starttls, tls, none or empty`);
      return v as EmailAccount["smtp_tls_mode"];
    };
    const account: EmailAccount = {
      id: str(item.id) || randomId("em"),
      name: str(item.name),
      address: str(item.address),
      smtp_host: str(item.smtp_host),
      smtp_tls_mode: tls("smtp_tls_mode", "starttls"),
      imap_host: str(item.imap_host),
      imap_tls_mode: tls("imap_tls_mode", "tls"),
      password_secret_key: str(item.password_secret_key),
    };
    if (!ADDRESS.test(account.address)) throw badRequest(`items[${i}].address is not a mailbox address`);
    if (!HOST.test(account.smtp_host)) throw badRequest(`items[${i}].smtp_host is not a host name`);
    if (!HOST.test(account.imap_host)) throw badRequest(`items[${i}].imap_host is not a host name`);
    if (!account.password_secret_key) throw badRequest(`items[${i}].password_secret_key is required`);
    return account;
  });
  const ids = new Set(items.map((a) => a.id));
  if (ids.size !== items.length) throw badRequest("account ids must be unique");
  const defaultId = str(body.default_email_id);
  if (defaultId && !ids.has(defaultId)) throw badRequest("default_email_id names no account");
  return { default_email_id: defaultId, items };
}

const DEFAULT_PORT = { starttls: 587, tls: 465, none: 25, "": 587 } as const;

/** Host and port of an SMTP server given as host, host:port or [v6]:port. */
export function smtpAddress(host: string, mode: EmailAccount["smtp_tls_mode"]): { host: string; port: number } {
  const m = /^(\[([0-9a-fA-F:.]+)\]|[^:]+)(?::(\d{1,5}))?$/.exec(host);
  if (!m) throw badRequest("smtp_host is not a host name");
  return { host: m[2] ?? m[1], port: m[3] ? Number(m[3]) : DEFAULT_PORT[mode] };
}

/** Waits for the server's "220" greeting, then says QUIT. */
export function smtpGreeting(host: string, port: number, tls: boolean, timeoutMs: number): Promise<string> {
  return new Promise((resolve, reject) => {
    let text = "";
    let done = false;
    const socket: Socket = tls ? connectTls({ host, port, servername: host }) : connectTcp({ host, port });
    const finish = (err: Error | null, greeting = "") => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      if (err) socket.destroy();
      else socket.end("QUIT\r\n");
      if (err) reject(err);
      else resolve(greeting);
    };
    const timer = setTimeout(() => finish(new Error(`the SMTP server ${host}:${port} did not answer within ${timeoutMs / 1000} s`)), timeoutMs);
    socket.setEncoding("utf8");
    socket.on("data", (chunk: string) => {
      text += chunk;
      if (text.length > 4096) return finish(new Error(`the SMTP server ${host}:${port} sent no valid greeting`));
      const line = /^(\d{3})[ -].*\r?\n/.exec(text);
      if (!line) return;
      if (line[1] === "220") finish(null, line[0].trim());
      else finish(new Error(`the SMTP server ${host}:${port} refused the connection: ${line[0].trim()}`));
    });
    socket.on("error", (err) => finish(new Error(`cannot reach the SMTP server ${host}:${port}: ${err.message}`)));
    socket.on("end", () => finish(new Error(`the SMTP server ${host}:${port} closed the connection`)));
  });
}

export const emailConfigFeature: Feature = {
  name: "email-config",
  register(ctx) {
    const doc = ctx.store.document<Record<string, EmailConfig>>("email-config", () => ({}));
    const settings = { timeoutMs: 10_000 };
    const of = (userId: string) => doc.get()[userId] ?? EMPTY;

    ctx.route("GET", "/me/email-config", ({ user }) => of(user!.id));
    ctx.route("POST", "/me/email-config", ({ user, body }) => {
      const next = readEmailConfig(body);
      doc.update((d) => {
        d[user!.id] = next;
      });
      return next;
    });
    ctx.route("POST", "/me/email-config/test-send", async ({ user, body }) => {
      const id = str((body as { email_id?: unknown } | undefined)?.email_id);
      if (!id) throw badRequest("email_id is required");
      const account = of(user!.id).items.find((a) => a.id === id);
      if (!account) throw notFound("no such e-mail account");
      const { host, port } = smtpAddress(account.smtp_host, account.smtp_tls_mode);
      try {
        await smtpGreeting(host, port, account.smtp_tls_mode === "tls", settings.timeoutMs);
      } catch (err) {
        throw refused((err as Error).message, 10060);
      }
      return {
        from: account.address,
        email_id: account.id,
        message_id: `<${randomId("msg")}@devserver>`,
        smtp_host: account.smtp_host,
        subject: "Test message",
        system_email_sender_name: "",
        to: [account.address],
        cc: [],
        bcc_count: 0,
        used_system_email: false,
      };
    });

    // Test hook: how long a test send waits for the SMTP server.
    ctx.control("POST", "email/timeout", (b) => {
      if (!Number.isSafeInteger(b.timeout_ms) || (b.timeout_ms as number) < 1 || (b.timeout_ms as number) > 120_000) throw badRequest("timeout_ms must be 1-120000");
      settings.timeoutMs = b.timeout_ms as number;
      return { timeout_ms: settings.timeoutMs };
    });
  },
};
