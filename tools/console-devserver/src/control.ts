// The control interface for tests (/__control/, only with --control): inject channel frames, drop
// sockets, make the next N API calls fail or wait, manage users and sign-ins, publish and withdraw
// client releases.
import type { IncomingMessage, ServerResponse } from "node:http";
import type { SignIns } from "./auth/signins.ts";
import type { UserRecord, UserSeed, UserStore } from "./auth/users.ts";
import type { ChannelHub, ConnectionFilter } from "./channel.ts";
import { ApiError, badRequest, failEnvelope, notFound, okEnvelope } from "./envelope.ts";
import { parseBody, RawReply, readBody, sendJSON, sendResult, StreamReply } from "./http.ts";
import type { ReleaseFolder } from "./releases.ts";

export type FaultKind =
  | "401"
  | "5xx"
  | "non-json"
  | "reset"
  | "delay"
  // a failure envelope inside HTTP 200 (`code`, `message`), the call not served
  | "envelope"
  // the call is served, its answer sent another way: data under `data` or `result`, or 204 and no body
  | "data-envelope"
  | "result-envelope"
  | "no-content";

/** Kinds that let the call run and change only how its answer is sent. */
const RESHAPING_KINDS: readonly FaultKind[] = ["data-envelope", "result-envelope", "no-content"];

export interface Fault {
  kind: FaultKind;
  /** calls left */
  count: number;
  /** only calls whose path below /api/v1 starts with this */
  path: string;
  method: string;
  status: number;
  delay_ms: number;
  /** "envelope": the envelope's code (never 1) and message */
  code: number;
  message: string;
}

/** Faults waiting for the next API calls, in the order they were queued. */
export class FaultQueue {
  private faults: Fault[] = [];

  add(f: Partial<Fault> & { kind: FaultKind }): Fault {
    const kinds: FaultKind[] = ["401", "5xx", "non-json", "reset", "delay", "envelope", ...RESHAPING_KINDS];
    if (!kinds.includes(f.kind)) throw badRequest(`kind must be one of ${kinds.join(", ")}`);
    const count = f.count ?? 1;
    if (!Number.isSafeInteger(count) || count < 1) throw badRequest("count must be a positive whole number");
    const status = f.status ?? (f.kind === "401" ? 401 : f.kind === "5xx" ? 503 : 200);
    if (f.kind === "5xx" && (!Number.isSafeInteger(status) || status < 500 || status > 599)) throw badRequest("status must be 500-599");
    const delay = f.delay_ms ?? 0;
    if (f.kind === "delay" && (!Number.isSafeInteger(delay) || delay < 0 || delay > 120_000)) throw badRequest("delay_ms must be 0-120000");
    const code = f.code ?? 10001;
    if (f.kind === "envelope" && (!Number.isSafeInteger(code) || code === 1)) throw badRequest("code must be a whole number other than 1");
    const message = f.message ?? "request refused (injected)";
    if (typeof message !== "string") throw badRequest("message must be text");
    const fault: Fault = {
      kind: f.kind,
      count,
      path: f.path ?? "",
      method: (f.method ?? "").toUpperCase(),
      status,
      delay_ms: delay,
      code,
      message,
    };
    this.faults.push(fault);
    return fault;
  }

  /** The delay (if any) and the failure (if any) the next call of this method and path gets; used up. */
  take(method: string, path: string): { delayMs: number; failure: Fault | null } {
    let delayMs = 0;
    let failure: Fault | null = null;
    for (const f of this.faults) {
      if (f.count <= 0 || !path.startsWith(f.path) || (f.method && f.method !== method)) continue;
      if (f.kind === "delay") {
        if (delayMs === 0) {
          delayMs = f.delay_ms;
          f.count--;
        }
      } else if (!failure) {
        failure = f;
        f.count--;
      }
    }
    this.faults = this.faults.filter((f) => f.count > 0);
    return { delayMs, failure };
  }

  list(): Fault[] {
    return this.faults.map((f) => ({ ...f }));
  }

  clear(): void {
    this.faults = [];
  }
}

/** True when the fault lets the call run and only changes how its answer is sent. */
export function reshapesAnswer(fault: Fault): boolean {
  return RESHAPING_KINDS.includes(fault.kind);
}

/** Sends a served call's data the way a reshaping fault asks; raw and streamed answers go out unchanged. */
export function sendReshaped(res: ServerResponse, fault: Fault, result: unknown): void {
  if (result instanceof RawReply || result instanceof StreamReply) return sendResult(res, result);
  if (fault.kind === "no-content") {
    res.writeHead(204, { "Cache-Control": "no-store" });
    res.end();
    return;
  }
  const { payload: _moved, ...envelope } = okEnvelope(result);
  sendJSON(res, 200, { ...envelope, [fault.kind === "data-envelope" ? "data" : "result"]: result ?? null });
}

/** Answers an API call with the injected failure. */
export function answerWithFault(res: ServerResponse, fault: Fault): void {
  switch (fault.kind) {
    case "envelope":
      sendJSON(res, 200, failEnvelope(fault.message, fault.code));
      return;
    case "401":
      sendJSON(res, 401, failEnvelope("token rejected (injected)", 40100));
      return;
    case "5xx":
      sendJSON(res, fault.status, failEnvelope("server failure (injected)", 50300));
      return;
    case "non-json":
      res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
      res.end("<html><body>not json (injected)</body></html>");
      return;
    case "reset":
      res.socket?.destroy();
      return;
    default:
      sendJSON(res, 500, failEnvelope("unknown fault", 50000));
  }
}

export interface ControlDeps {
  faults: FaultQueue;
  channel: ChannelHub;
  users: UserStore;
  signIns: SignIns;
  releases: ReleaseFolder | null;
}

const publicUser = (u: UserRecord) => {
  const { password_hash: _hidden, ...rest } = u;
  return rest;
};

function filterOf(b: Record<string, unknown>): ConnectionFilter {
  const pick = (k: string) => (typeof b[k] === "string" ? (b[k] as string) : undefined);
  return {
    session_id: pick("session_id"),
    user_id: pick("user_id"),
    user_name: pick("user_name"),
    connection_id: pick("connection_id"),
  };
}

type ControlHandler = (body: Record<string, unknown>) => unknown | Promise<unknown>;

export function controlRoutes(d: ControlDeps): Record<string, ControlHandler> {
  const releases = () => {
    if (!d.releases) throw notFound("no release folder");
    return d.releases;
  };
  return {
    "GET /__control/state": () => ({
      connections: [...d.channel.connections].map((c) => ({
        connection_id: c.id,
        authenticated: c.authenticated,
        session_id: c.sessionId,
        user_name: c.user?.user_name ?? "",
      })),
      faults: d.faults.list(),
      releases: d.releases ? { dir: d.releases.dir, latest: d.releases.latest() } : null,
    }),
    // {session_id?, user_name?, ..., frame: {type, payload, ...}} or {..., raw: "text sent as is"}
    "POST /__control/frames": (b) => {
      const targets = d.channel.select(filterOf(b));
      let text: string;
      if (typeof b.raw === "string") text = b.raw;
      else if (typeof b.frame === "object" && b.frame !== null) {
        const f = b.frame as Record<string, unknown>;
        if (typeof f.type !== "string") throw badRequest("frame.type is required");
        text = JSON.stringify({ v: 1, msg_id: "", ts: Date.now(), payload: {}, ...f });
      } else throw badRequest("frame or raw is required");
      return { sent: targets.filter((c) => c.sendText(text)).length };
    },
    // {filter fields..., graceful?: true}: drops the matching sockets (abruptly unless graceful)
    "POST /__control/sockets/drop": (b) => {
      const targets = d.channel.select(filterOf(b));
      for (const c of targets) {
        if (b.graceful === true) c.close(1012, "dropped by control");
        else c.socket.terminate();
      }
      return { dropped: targets.length };
    },
    // {kind: "401"|"5xx"|"non-json"|"reset"|"envelope"|"data-envelope"|"result-envelope"|"no-content",
    //  count?, status?, code?, message?, path?, method?}
    "POST /__control/faults": (b) => d.faults.add(b as unknown as Fault),
    // {delay_ms, count?, path?, method?}
    "POST /__control/delay": (b) => d.faults.add({ ...(b as unknown as Fault), kind: "delay" }),
    "POST /__control/faults/clear": () => {
      d.faults.clear();
      return null;
    },
    // a user seed (user_name, password, nickname, role, is_admin, advanced_enabled, dev_mode, source)
    "POST /__control/users": async (b) => {
      try {
        return publicUser(await d.users.upsert(b as unknown as UserSeed));
      } catch (err) {
        throw badRequest((err as Error).message);
      }
    },
    // {user_name, source?}: ends every sign-in of the user; its tokens and sockets stop working
    "POST /__control/revoke": (b) => {
      const user = d.users.find(String(b.user_name ?? ""), typeof b.source === "string" ? b.source : "local");
      if (!user) throw notFound("no such user");
      const sockets = d.channel.select({ user_id: user.id });
      const ended = d.signIns.endAllOf(user.id);
      for (const c of sockets) {
        c.sendError("AUTH_FAILED", "sign-in ended");
        c.close(4001, "sign-in ended");
      }
      return { sign_ins: ended, sockets: sockets.length };
    },
    // {version, executable?, content?}
    "POST /__control/releases/publish": (b) => {
      try {
        return releases().publish(b as never);
      } catch (err) {
        if (err instanceof ApiError) throw err;
        throw badRequest((err as Error).message);
      }
    },
    // {version?}
    "POST /__control/releases/withdraw": (b) => releases().withdraw(typeof b.version === "string" ? b.version : undefined),
  };
}

/** Serves one control call. POSTs must be JSON, which a web page of another origin cannot send unasked. */
export async function serveControl(routes: Record<string, ControlHandler>, req: IncomingMessage, res: ServerResponse, path: string) {
  const handler = routes[`${req.method} ${path.replace(/\/$/, "")}`];
  try {
    if (!handler) throw notFound("no such control call");
    let body: Record<string, unknown> = {};
    if (req.method === "POST") {
      const type = (req.headers["content-type"] ?? "").split(";")[0].trim().toLowerCase();
      const raw = await readBody(req);
      if (raw.length > 0 && type !== "application/json") throw new ApiError(415, "control calls take JSON", 41500);
      const parsed = parseBody(type, raw);
      if (parsed !== undefined && (typeof parsed !== "object" || parsed === null || Array.isArray(parsed))) throw badRequest("body must be a JSON object");
      body = (parsed ?? {}) as Record<string, unknown>;
    }
    sendJSON(res, 200, okEnvelope(await handler(body)));
  } catch (err) {
    const e = err instanceof ApiError ? err : new ApiError(500, (err as Error).message, 50000);
    sendJSON(res, e.status, failEnvelope(e.message, e.code));
  }
}
