// Sign-in endpoints: the token endpoint (password and refresh grants), the enterprise providers (a
// directory provider that takes a password, and a single sign-on provider whose start address shows a
// sign-in page and then sends the window back to the console with the `enterprise_auth` fragment),
// and sign-out.
import { ApiError, badRequest, notFound } from "../envelope.ts";
import { htmlReply } from "../http.ts";
import type { TokenReply } from "../auth/signins.ts";
import type { Feature, FeatureContext } from "./registry.ts";

export interface EnterpriseProvider {
  provider_key: string;
  name: string;
  type: "ldap" | "oidc" | "saml";
}

export const DIRECTORY_PROVIDER: EnterpriseProvider = { provider_key: "corp-ldap", name: "Corporate directory", type: "ldap" };
export const SSO_PROVIDER: EnterpriseProvider = { provider_key: "corp-sso", name: "Company single sign-on", type: "oidc" };
export const PROVIDERS = [DIRECTORY_PROVIDER, SSO_PROVIDER];

const INVALID_CREDENTIALS = "Invalid user name or password";

const LOOPBACK_HOSTNAMES = new Set(["127.0.0.1", "localhost", "[::1]"]);

/**
 * Where the single sign-on sends the window back: an in-console path ("/login?...") is kept relative,
 * so the window stays on whatever origin it is on; an absolute address is accepted only for a loopback
 * http origin or the desktop console origin. Anything else is refused (no open redirect).
 */
export function consoleRedirect(raw: string | null | undefined): string | null {
  const value = (raw ?? "").trim() || "/login";
  if (/[\u0000-\u001f\\]/.test(value)) return null;
  if (value.startsWith("/")) return value.startsWith("//") ? null : value.split("#")[0];
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return null;
  }
  if (url.username || url.password) return null;
  const loopbackHttp = url.protocol === "http:" && (LOOPBACK_HOSTNAMES.has(url.hostname) || /^127\.\d+\.\d+\.\d+$/.test(url.hostname));
  const desktopConsole = url.protocol === "orvane:" && url.host === "console";
  if (!loopbackHttp && !desktopConsole) return null;
  url.hash = "";
  return url.toString();
}

export function enterpriseFragment(reply: TokenReply): string {
  return `enterprise_auth=${Buffer.from(JSON.stringify(reply), "utf8").toString("base64url")}`;
}

const escapeHTML = (s: string) =>
  s.replace(/[&<>"']/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]!);

function page(title: string, body: string, head = ""): string {
  return `<!doctype html><html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width,initial-scale=1">
<title>${escapeHTML(title)}</title>${head}<style>
body{font-family:system-ui,sans-serif;background:#0f1115;color:#e6e8ee;display:grid;place-items:center;min-height:100vh;margin:0}
main{background:#181b22;border:1px solid #2a2f3a;border-radius:12px;padding:28px;width:min(360px,90vw)}
h1{font-size:18px;margin:0 0 4px}p{color:#9aa3b2;font-size:13px;margin:0 0 16px}
label{display:block;font-size:13px;margin:12px 0 4px}input{width:100%;box-sizing:border-box;padding:8px;border-radius:6px;border:1px solid #394050;background:#0f1115;color:inherit}
button{margin-top:18px;width:100%;padding:9px;border:0;border-radius:6px;background:#4f7cff;color:#fff;font-weight:600;cursor:pointer}
.error{color:#ff8a8a;font-size:13px;margin-top:12px}a{color:#8fb0ff}
</style></head><body><main>${body}</main></body></html>`;
}

function signInPage(provider: EnterpriseProvider, fields: Record<string, string>, error = ""): string {
  const hidden = Object.entries(fields)
    .map(([k, v]) => `<input type="hidden" name="${escapeHTML(k)}" value="${escapeHTML(v)}">`)
    .join("");
  return page(
    provider.name,
    `<h1>${escapeHTML(provider.name)}</h1><p>Development identity provider. Sign in with a console account.</p>
<form method="post" action="authorize">${hidden}
<label for="sso-username">Username</label><input id="sso-username" name="username" autocomplete="username" required>
<label for="sso-password">Password</label><input id="sso-password" name="password" type="password" autocomplete="current-password" required>
${error ? `<div class="error" role="alert">${escapeHTML(error)}</div>` : ""}
<button id="sso-submit" type="submit">Sign in</button></form>`,
  );
}

function returnPage(target: string): string {
  const attr = escapeHTML(target);
  return page(
    "Signing in",
    `<h1>Signed in</h1><p>Returning to the console…</p><p><a id="sso-return" href="${attr}">Continue</a></p>
<script>location.replace(${JSON.stringify(target).replace(/</g, "\\u003c")});</script>`,
    `<meta http-equiv="refresh" content="0;url=${attr}">`,
  );
}

const text = (v: unknown) => (typeof v === "string" ? v : "");

function requireProvider(key: string, type: "ldap" | "redirect"): EnterpriseProvider {
  const provider = PROVIDERS.find((p) => p.provider_key === key);
  if (!provider) throw notFound(`unknown identity provider: ${key}`);
  const ok = type === "ldap" ? provider.type === "ldap" : provider.type !== "ldap";
  if (!ok) throw badRequest(`identity provider ${key} does not support this sign-in`);
  return provider;
}

export const authFeature: Feature = {
  name: "auth",
  register(ctx: FeatureContext) {
    ctx.route(
      "POST",
      "/auth/token",
      async ({ body }) => {
        const b = (body ?? {}) as Record<string, unknown>;
        const grant = text(b.grant_type);
        if (grant === "password") {
          const userName = text(b.username).trim();
          const password = text(b.password);
          if (!userName || !password) throw badRequest("username and password are required");
          const user = await ctx.users.authenticate(userName, password, "local");
          if (!user) throw new ApiError(401, INVALID_CREDENTIALS, 40101);
          return ctx.signIns.start(user, text(b.channel_type), text(b.terminal_id));
        }
        if (grant === "refresh_token") {
          const reply = ctx.signIns.renew(text(b.refresh_token));
          if (!reply) throw new ApiError(401, "refresh token is invalid or expired", 40102);
          return reply;
        }
        throw badRequest(`unsupported grant_type: ${grant || "(none)"}`);
      },
      "public",
    );

    ctx.route("GET", "/auth/enterprise/providers", () => PROVIDERS, "public");

    ctx.route(
      "POST",
      "/auth/enterprise/:provider/token",
      async ({ params, body }) => {
        const provider = requireProvider(params.provider, "ldap");
        const b = (body ?? {}) as Record<string, unknown>;
        const userName = text(b.username).trim();
        const password = text(b.password).trim();
        if (!userName || !password) throw badRequest("username and password are required");
        const user = await ctx.users.authenticate(userName, password, provider.provider_key);
        if (!user) throw new ApiError(401, INVALID_CREDENTIALS, 40101);
        return ctx.signIns.start(user, text(b.channel_type), text(b.terminal_id));
      },
      "public",
    );

    ctx.route(
      "GET",
      "/auth/enterprise/:provider/start",
      ({ params, query }) => {
        const provider = requireProvider(params.provider, "redirect");
        const redirect = consoleRedirect(query.get("redirect"));
        if (!redirect) throw badRequest("redirect must be a console address");
        return htmlReply(
          signInPage(provider, {
            redirect,
            channel_type: query.get("channel_type") ?? "web",
            terminal_id: query.get("terminal_id") ?? "",
          }),
        );
      },
      "public",
    );

    ctx.route(
      "POST",
      "/auth/enterprise/:provider/authorize",
      async ({ params, body }) => {
        const provider = requireProvider(params.provider, "redirect");
        const b = (body ?? {}) as Record<string, unknown>;
        const redirect = consoleRedirect(text(b.redirect));
        if (!redirect) throw badRequest("redirect must be a console address");
        const fields = { redirect, channel_type: text(b.channel_type), terminal_id: text(b.terminal_id) };
        const user = await ctx.users.authenticate(text(b.username).trim(), text(b.password), "local");
        if (!user) return htmlReply(signInPage(provider, fields, INVALID_CREDENTIALS), 401);
        const reply = ctx.signIns.start(user, fields.channel_type, fields.terminal_id);
        return htmlReply(returnPage(`${redirect}#${enterpriseFragment(reply)}`));
      },
      "public",
    );

    ctx.route("POST", "/auth/logout", ({ signInId }) => {
      ctx.signIns.end(signInId);
      ctx.channel.refuseSignIn(signInId);
      return null;
    });
  },
};
