import { authService } from "../auth/auth-service";
import {
  ConsoleApiError,
  errorForFailedStatus,
  errorForUnwrapFailure,
  invalidResponseError,
  networkError,
} from "./console-api-error";
import { readJSONBody, unwrapEnvelope } from "./envelope";
import { apiTransport, type ApiTransport } from "./transport";

export type RequestMethod = "GET" | "POST" | "DELETE";

/** What the client needs from the sign-in holder. */
export interface ConsoleApiAuth {
  buildAuthorizationHeaders(headers?: HeadersInit): Promise<Headers>;
  expire(): void;
}

export interface ConsoleApi {
  requestPublicJSON<T = unknown>(path: string, body?: unknown, method?: RequestMethod): Promise<T>;
  requestJSON<T = unknown>(path: string, body?: unknown, method?: RequestMethod): Promise<T>;
  requestForm<T = unknown>(path: string, form: FormData): Promise<T>;
  /** `signal` abandons the call (for downloads a page leaves behind). */
  requestRaw(path: string, body?: unknown, method?: RequestMethod, signal?: AbortSignal): Promise<Response>;
  buildAuthenticatedHeaders(accept: boolean, json: boolean): Promise<Headers>;
  fetch(path: string, init: RequestInit): Promise<Response>;
  raise(error: unknown): never;
}

const JSON_TYPE = "application/json";

export function createConsoleApi(deps: { transport: ApiTransport; auth: ConsoleApiAuth }): ConsoleApi {
  const { transport, auth } = deps;

  function raise(error: unknown): never {
    if (error instanceof ConsoleApiError && error.kind === "authentication") auth.expire();
    throw error;
  }

  async function send(path: string, init: RequestInit): Promise<Response> {
    try {
      return await transport.request(path, init);
    } catch (cause) {
      throw networkError(cause);
    }
  }

  async function buildAuthenticatedHeaders(accept: boolean, json: boolean): Promise<Headers> {
    const headers = await auth.buildAuthorizationHeaders();
    if (accept) headers.set("Accept", JSON_TYPE);
    if (json) headers.set("Content-Type", JSON_TYPE);
    return headers;
  }

  // Steps shared by every JSON call once the reply is in. `fail` is `raise`
  // for signed-in calls and a plain throw for public ones.
  async function readEnvelope(response: Response, fail: (error: unknown) => never): Promise<unknown> {
    const body = await readJSONBody(response);
    if (!response.ok) fail(errorForFailedStatus(response.status, body));
    if (body === undefined) throw invalidResponseError(response.status);
    try {
      return unwrapEnvelope(body);
    } catch (failure) {
      return fail(errorForUnwrapFailure(response.status, body, failure));
    }
  }

  function jsonInit(headers: Headers, body: unknown, method: RequestMethod): RequestInit {
    return body === undefined ? { method, headers } : { method, headers, body: JSON.stringify(body) };
  }

  const throwDirectly = (error: unknown): never => {
    throw error;
  };

  return {
    async requestPublicJSON<T>(path: string, body?: unknown, method: RequestMethod = "GET") {
      const headers = new Headers({ Accept: JSON_TYPE });
      if (body !== undefined) headers.set("Content-Type", JSON_TYPE);
      const response = await send(path, jsonInit(headers, body, method));
      return (await readEnvelope(response, throwDirectly)) as T;
    },

    async requestJSON<T>(path: string, body?: unknown, method: RequestMethod = "GET") {
      const headers = await buildAuthenticatedHeaders(true, body !== undefined);
      const response = await send(path, jsonInit(headers, body, method));
      return (await readEnvelope(response, raise)) as T;
    },

    async requestForm<T>(path: string, form: FormData) {
      const headers = await buildAuthenticatedHeaders(true, false);
      const response = await send(path, { method: "POST", headers, body: form });
      return (await readEnvelope(response, raise)) as T;
    },

    async requestRaw(path: string, body?: unknown, method: RequestMethod = "GET", signal?: AbortSignal) {
      const headers = await buildAuthenticatedHeaders(false, body !== undefined);
      const response = await send(path, { ...jsonInit(headers, body, method), signal });
      const type = response.headers.get("Content-Type")?.toLowerCase() ?? "";
      const disposition = response.headers.get("Content-Disposition")?.toLowerCase() ?? "";
      const isMessage = type.includes(JSON_TYPE) && !disposition.includes("attachment");
      if (!isMessage) {
        if (!response.ok) raise(errorForFailedStatus(response.status, undefined));
        return response;
      }
      const copy = await readJSONBody(response.clone());
      if (!response.ok) raise(errorForFailedStatus(response.status, copy));
      if (copy === undefined) throw invalidResponseError(response.status);
      try {
        unwrapEnvelope(copy);
      } catch (failure) {
        raise(errorForUnwrapFailure(response.status, copy, failure));
      }
      return response;
    },

    buildAuthenticatedHeaders,
    fetch: send,
    raise,
  };
}

/** The page's console API client. */
export const consoleApi: ConsoleApi = createConsoleApi({ transport: apiTransport, auth: authService });
