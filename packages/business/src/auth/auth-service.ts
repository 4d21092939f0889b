// The console's single holder of the sign-in: tokens and identity in local
// storage, a valid access token for every caller, and the auth events.
import { z } from "zod";
import { t } from "../i18n/instance";
import { envelopeMessage, isResponseEnvelope, readJSONBody, unwrapEnvelope } from "../api/envelope";
import { apiTransport, type ApiTransport } from "../api/transport";
import { createRandomID } from "../lib/random-id";
import { integer, list, parseRecord, text } from "../validation/record";
import {
  identityFromMeState,
  identityFromUserName,
  storedIdentitySchema,
  type ConsoleIdentity,
  type MeState,
} from "./identity";
import { decodeBase64URLText, identityFromAccessToken } from "./token-claims";

import { createStorageAccess, type StorageSource } from "../storage/local-storage";
import {
  AUTH_STORAGE_KEY,
  IDENTITY_STORAGE_KEY,
  LAST_USERNAME_STORAGE_KEY,
  TERMINAL_ID_STORAGE_KEY,
} from "../storage/storage-keys";

export { AUTH_STORAGE_KEY, IDENTITY_STORAGE_KEY, LAST_USERNAME_STORAGE_KEY, TERMINAL_ID_STORAGE_KEY };

export const CLIENT_ID = "orvane-web";
export const CHANNEL_TYPE = "web";

/** A token with this many seconds left, or fewer, is renewed before use. */
export const RENEW_WITHIN_SECONDS = 30;

export interface TokenRecord {
  accessToken: string;
  /** Epoch seconds; 0 = unknown, treated as never expiring. */
  expiresAt: number;
  refreshToken: string;
  tokenType: string;
}

export type AuthEventType = "signed-in" | "signed-out" | "expired";
export interface AuthEvent {
  type: AuthEventType;
  principalID: string;
}
export type AuthListener = (event: AuthEvent) => void;

export interface EnterpriseAuthProvider {
  name: string;
  providerKey: string;
  type: string;
}

const storedTokenSchema = z.object({
  accessToken: z.string().min(1),
  expiresAt: integer(),
  refreshToken: text(),
  tokenType: text("Bearer"),
});

const tokenReplySchema = z.object({
  access_token: z.string().min(1),
  expires_at: integer(),
  expires_in: integer(),
  refresh_token: text(),
  token_type: text("Bearer"),
});

const providerListSchema = list(
  z
    .object({ name: text(), provider_key: text(), type: text() })
    .transform((p): EnterpriseAuthProvider => ({ name: p.name, providerKey: p.provider_key, type: p.type })),
);

const JSON_HEADERS = { Accept: "application/json", "Content-Type": "application/json" };

export interface AuthServiceOptions {
  transport?: ApiTransport;
  storage?: StorageSource;
  /** Current time in whole seconds. */
  now?: () => number;
}

/** The server refused to renew the sign-in. */
class RenewalRefused extends Error {}

export function createAuthService(options: AuthServiceOptions = {}) {
  const transport = options.transport ?? apiTransport;
  const {
    read: readItem,
    write: writeItem,
    remove: removeItem,
    readJSON: readJSONItem,
  } = createStorageAccess(options.storage);
  const now = options.now ?? (() => Math.floor(Date.now() / 1000));

  const listeners: AuthListener[] = [];
  let refreshPromise: Promise<TokenRecord> | null = null;
  let sessionVersion = 0;
  let memoryTerminalID = "";

  function readTokens(): TokenRecord | null {
    return readJSONItem(AUTH_STORAGE_KEY, storedTokenSchema);
  }

  function persistTokens(tokens: TokenRecord): void {
    writeItem(AUTH_STORAGE_KEY, JSON.stringify(tokens));
  }

  function readStoredIdentity(): ConsoleIdentity | null {
    const identity = readJSONItem(IDENTITY_STORAGE_KEY, storedIdentitySchema);
    return identity && identity.userID ? identity : null;
  }

  function storeIdentity(identity: ConsoleIdentity): void {
    writeItem(IDENTITY_STORAGE_KEY, JSON.stringify(identity));
  }

  function persistLastUserName(userName: string): void {
    writeItem(LAST_USERNAME_STORAGE_KEY, userName);
  }

  function clearSessionStorage(): void {
    sessionVersion += 1;
    removeItem(AUTH_STORAGE_KEY);
    removeItem(IDENTITY_STORAGE_KEY);
    refreshPromise = null;
  }

  function emit(event: AuthEvent): void {
    for (const listener of [...listeners]) {
      try {
        listener(event);
      } catch (error) {
        // One failing listener must not keep the others from hearing the event.
        setTimeout(() => {
          throw error;
        }, 0);
      }
    }
  }

  function getIdentity(): ConsoleIdentity | null {
    const stored = readStoredIdentity();
    if (stored) return stored;
    const tokens = readTokens();
    return tokens ? identityFromAccessToken(tokens.accessToken) : null;
  }

  function tokensFromReply(data: unknown, fallbackRefreshToken: string): TokenRecord {
    const reply = parseRecord(tokenReplySchema, data);
    let expiresAt = 0;
    if (reply.expires_at > 0) expiresAt = reply.expires_at;
    else if (reply.expires_in > 0) expiresAt = now() + reply.expires_in;
    return {
      accessToken: reply.access_token,
      expiresAt,
      refreshToken: reply.refresh_token || fallbackRefreshToken,
      tokenType: reply.token_type || "Bearer",
    };
  }

  // Public replies of this service fail with plain errors, never with a
  // server error kind, so a 401 here ends nothing.
  async function readPublicReply(response: Response): Promise<unknown> {
    return publicReplyData(response, await readJSONBody(response));
  }

  function publicReplyData(response: Response, body: unknown): unknown {
    if (!response.ok) {
      const fallback =
        response.status >= 500 ? t("auth.serverUnavailable") : t("auth.requestFailed", { status: response.status });
      throw new Error(envelopeMessage(body) || fallback);
    }
    if (body === undefined) throw new Error(t("auth.invalidServerResponse"));
    return unwrapEnvelope(body);
  }

  async function readTokenResponse(response: Response, fallbackRefreshToken: string): Promise<TokenRecord> {
    return tokensFromReply(await readPublicReply(response), fallbackRefreshToken);
  }

  async function postToken(path: string, body: Record<string, string>, fallbackRefreshToken = "") {
    const response = await transport.request(path, {
      method: "POST",
      headers: JSON_HEADERS,
      body: JSON.stringify(body),
    });
    return readTokenResponse(response, fallbackRefreshToken);
  }

  function issueToken(body: Record<string, string>): Promise<TokenRecord> {
    return postToken("/auth/token", body);
  }

  function issueEnterpriseToken(providerKey: string, body: Record<string, string>): Promise<TokenRecord> {
    return postToken(`/auth/enterprise/${encodeURIComponent(providerKey)}/token`, body);
  }

  function establishSession(tokens: TokenRecord, userName: string): void {
    sessionVersion += 1;
    refreshPromise = null;
    persistTokens(tokens);
    const identity = identityFromAccessToken(tokens.accessToken) ?? identityFromUserName(userName);
    if (identity) {
      storeIdentity(identity);
      persistLastUserName(identity.userName);
    }
    emit({ type: "signed-in", principalID: identity?.userID ?? "" });
  }

  function refresh(refreshToken: string): Promise<TokenRecord> {
    if (refreshPromise) return refreshPromise;
    const startedIn = sessionVersion;
    const renewal: Promise<TokenRecord> = (async () => {
      // A failed connection rejects here and leaves the sign-in in place.
      const response = await transport.request("/auth/token", {
        method: "POST",
        headers: JSON_HEADERS,
        body: JSON.stringify({ grant_type: "refresh_token", refresh_token: refreshToken, client_id: CLIENT_ID }),
      });
      const body = await readJSONBody(response);
      let tokens: TokenRecord;
      try {
        tokens = tokensFromReply(publicReplyData(response, body), refreshToken);
      } catch (error) {
        // Only the server's answer "no" ends the sign-in: a 4xx, or a failure inside a 2xx
        // envelope. A 5xx or an unreadable reply fails this call and keeps the sign-in.
        const envelopeFailed = response.ok && isResponseEnvelope(body) && (body.success === false || body.code !== 1);
        const refused = (response.status >= 400 && response.status < 500) || envelopeFailed;
        if (!refused) throw error;
        throw new RenewalRefused(error instanceof Error && error.message ? error.message : t("auth.sessionExpired"));
      }
      if (sessionVersion !== startedIn) throw new Error(t("auth.sessionExpired"));
      persistTokens(tokens);
      return tokens;
    })().finally(() => {
      if (refreshPromise === renewal) refreshPromise = null;
    });
    refreshPromise = renewal;
    return renewal;
  }

  function expire(): void {
    const principalID = getIdentity()?.userID ?? "";
    const existed = readTokens() !== null || readItem(IDENTITY_STORAGE_KEY) !== null;
    clearSessionStorage();
    if (existed) emit({ type: "expired", principalID });
  }

  async function getAccessToken(): Promise<string> {
    const tokens = readTokens();
    if (!tokens) {
      expire();
      throw new Error(t("auth.notSignedIn"));
    }
    if (tokens.expiresAt === 0 || tokens.expiresAt - now() > RENEW_WITHIN_SECONDS) return tokens.accessToken;
    if (!tokens.refreshToken) {
      expire();
      throw new Error(t("auth.sessionExpired"));
    }
    const askedIn = sessionVersion;
    try {
      return (await refresh(tokens.refreshToken)).accessToken;
    } catch (error) {
      // Only a refused renewal ends the sign-in, and a renewal outrun by a
      // sign-out, expiry or new sign-in must not end whatever session holds the storage now.
      if (error instanceof RenewalRefused && sessionVersion === askedIn) expire();
      if (error instanceof Error && error.message) throw error;
      throw new Error(t("auth.sessionExpired"));
    }
  }

  function getTerminalID(): string {
    const stored = readItem(TERMINAL_ID_STORAGE_KEY);
    if (stored) return stored;
    memoryTerminalID ||= createRandomID();
    writeItem(TERMINAL_ID_STORAGE_KEY, memoryTerminalID);
    return memoryTerminalID;
  }

  return {
    subscribe(listener: AuthListener): () => void {
      listeners.push(listener);
      return () => {
        const index = listeners.indexOf(listener);
        if (index >= 0) listeners.splice(index, 1);
      };
    },

    hasSession: (): boolean => readTokens() !== null,
    getIdentity,

    persistIdentity(me: MeState): void {
      storeIdentity(identityFromMeState(me));
    },

    getLastUserName: (): string => readItem(LAST_USERNAME_STORAGE_KEY) ?? "",
    getTerminalID,
    getChannelType: (): string => CHANNEL_TYPE,
    getAccessToken,

    async buildAuthorizationHeaders(headers?: HeadersInit): Promise<Headers> {
      const result = new Headers(headers);
      result.set("Authorization", `Bearer ${await getAccessToken()}`);
      return result;
    },

    async loginWithPassword(userName: string, password: string): Promise<void> {
      const name = userName.trim();
      if (!name) throw new Error(t("auth.usernameRequired"));
      if (!password) throw new Error(t("auth.passwordRequired"));
      const tokens = await issueToken({
        grant_type: "password",
        username: name,
        password,
        client_id: CLIENT_ID,
        channel_type: CHANNEL_TYPE,
        terminal_id: getTerminalID(),
      });
      establishSession(tokens, name);
    },

    async loginWithEnterprisePassword(providerKey: string, userName: string, password: string): Promise<void> {
      const key = providerKey.trim();
      const name = userName.trim();
      const secret = password.trim();
      if (!key) throw new Error(t("auth.providerRequired"));
      if (!name) throw new Error(t("auth.usernameRequired"));
      if (!secret) throw new Error(t("auth.passwordRequired"));
      const tokens = await issueEnterpriseToken(key, {
        username: name,
        password: secret,
        channel_type: CHANNEL_TYPE,
        terminal_id: getTerminalID(),
      });
      establishSession(tokens, name);
    },

    async fetchEnterpriseAuthProviders(): Promise<EnterpriseAuthProvider[]> {
      const response = await transport.request("/auth/enterprise/providers", {
        method: "GET",
        headers: { Accept: "application/json" },
      });
      return parseRecord(providerListSchema, await readPublicReply(response));
    },

    /**
     * The address the window navigates to for single sign-on. The redirect
     * must be a path inside the console; anything else falls back to /login.
     */
    buildEnterpriseAuthStartURL(providerKey: string, redirectPath = "/login"): string {
      const redirect = isConsolePath(redirectPath) ? redirectPath : "/login";
      const query = new URLSearchParams({
        channel_type: CHANNEL_TYPE,
        redirect,
        terminal_id: getTerminalID(),
      });
      return `${transport.resolveURL(`/auth/enterprise/${encodeURIComponent(providerKey.trim())}/start`)}?${query}`;
    },

    completeEnterpriseAuthFromHash(): boolean {
      const fragment = window.location.hash.replace(/^#/, "");
      if (!fragment) return false;
      const encoded = new URLSearchParams(fragment).get("enterprise_auth");
      if (encoded === null) return false;
      const tokens = tokensFromReply(JSON.parse(decodeBase64URLText(encoded)), "");
      establishSession(tokens, "");
      const { pathname, search } = window.location;
      window.history.replaceState(window.history.state, "", `${pathname}${search}`);
      return true;
    },

    expire,

    async logout(): Promise<void> {
      const tokens = readTokens();
      const principalID = getIdentity()?.userID ?? "";
      if (tokens) {
        try {
          await transport.request("/auth/logout", {
            method: "POST",
            headers: { Authorization: `Bearer ${tokens.accessToken}`, Accept: "application/json" },
          });
        } catch {
          // the local sign-out goes ahead whatever the server says
        }
      }
      clearSessionStorage();
      emit({ type: "signed-out", principalID });
    },
  };
}

export type AuthService = ReturnType<typeof createAuthService>;

/** An absolute path of this origin ("/..."), not a protocol-relative address. */
export function isConsolePath(path: string): boolean {
  return path.startsWith("/") && !path.startsWith("//") && !path.startsWith("/\\");
}

/** The page's auth service. */
export const authService: AuthService = createAuthService();
