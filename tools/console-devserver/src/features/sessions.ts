// Agent sessions: the session list and messages over HTTP, and the session side of the channel
// (chat.message answered by the scripted agent, chat.interrupt, chat.delete_guidance,
// session.sync_request). Frames of a run go to every socket bound to the session, so a socket that
// drops mid-answer misses them and catches up with a sync, as against a real server.
import { randomBytes } from "node:crypto";
import { ChannelError, type ChannelConnection } from "../channel.ts";
import { ApiError, badRequest, notFound } from "../envelope.ts";
import type { Feature, FeatureContext } from "./registry.ts";
import { AgentRun, contentText, ScriptedAgent, type GuidanceItem } from "./sessions-agent.ts";
import { provideSessionEvents } from "./session-events.ts";
import { registerSessionAttachments } from "./sessions-attachments.ts";
import { registerSessionCapabilities } from "./sessions-capabilities.ts";
import { registerContextCache } from "./sessions-context-cache.ts";
import { registerSessionList } from "./sessions-list.ts";
import { approvalReferenceMatches, REQUEST_KINDS, requestFrame, type RequestKind } from "./sessions-requests.ts";
import { SessionsStore, wireMessage, type SessionRecord } from "./sessions-store.ts";

export const SYNC_BATCH_SIZE = 50;
const DEFAULT_PAGE_LIMIT = 200;
const MAX_PAGE_LIMIT = 1000;
const HEX_ID = /^[0-9a-fA-F]+$/;

export interface SessionsFeatureOptions {
  /** pause between streamed pieces and run steps; env ORVANE_DEV_AGENT_STEP_MS, default 60 */
  stepMs?: number;
  /** time each processing stage of an uploaded document takes; default 1500 */
  attachmentStageMs?: number;
}

interface SessionActivity {
  run: AgentRun | null;
  guidance: GuidanceItem[];
}

function stepFromEnv(): number {
  const value = Number(process.env.ORVANE_DEV_AGENT_STEP_MS);
  return Number.isFinite(value) && value >= 0 ? value : 60;
}

const str = (value: unknown) => (typeof value === "string" ? value : "");

/** Names of the file parts of message content. */
function fileNamesOf(content: unknown): string[] {
  if (!Array.isArray(content)) return [];
  return content
    .filter((part) => part && typeof part === "object" && (part as { type?: unknown }).type === "file")
    .map((part) => str((part as { file?: { filename?: unknown } }).file?.filename) || "file");
}

export function createSessionsFeature(options: SessionsFeatureOptions = {}): Feature {
  return {
    name: "sessions",
    register(ctx) {
      registerSessions(ctx, options.stepMs ?? stepFromEnv(), options.attachmentStageMs ?? 1500);
    },
  };
}

function registerSessions(ctx: FeatureContext, initialStepMs: number, attachmentStageMs: number): void {
  // The control interface can slow runs down (or speed them up) while the server runs.
  let stepMs = initialStepMs;
  const store = new SessionsStore(ctx.store);
  // Every message stored is pushed to the session's sockets as it is stored, the way the real
  // server does; a socket that was away catches up with a sync.
  store.onStored = (message) =>
    ctx.channel.sendToSession(message.session_id, "session.sync_message", {
      has_more: false,
      messages: [wireMessage(message)],
      session_id: message.session_id,
    });
  const activity = new Map<string, SessionActivity>();
  const activityOf = (sessionId: string): SessionActivity => {
    let entry = activity.get(sessionId);
    if (!entry) {
      entry = { run: null, guidance: [] };
      activity.set(sessionId, entry);
    }
    return entry;
  };
  const emitTo = (sessionId: string) => (type: string, payload: Record<string, unknown>) => {
    ctx.channel.sendToSession(sessionId, type, payload);
  };

  const ownSession = (userId: string, sessionId: string): SessionRecord => {
    const session = store.find(userId, sessionId);
    if (!session) throw notFound("session not found");
    return session;
  };

  /* ---------------------------------------------------------------- HTTP */

  ctx.route("GET", "/sessions", ({ user }) => store.list(user!.id));
  ctx.route("GET", "/sessions/ensure-main", ({ user }) => store.ensureMain(user!.id));

  ctx.route("GET", "/sessions/:id/messages", ({ user, params, query }) => {
    ownSession(user!.id, params.id);
    const limitText = query.get("limit");
    const limit = limitText === null ? DEFAULT_PAGE_LIMIT : Number(limitText);
    if (!Number.isSafeInteger(limit) || limit < 1 || limit > MAX_PAGE_LIMIT) throw badRequest(`limit must be 1-${MAX_PAGE_LIMIT}`);
    const before = query.get("before_message_id") ?? "";
    if (before && !HEX_ID.test(before)) throw badRequest("before_message_id must be a message id");
    const page = store.page(params.id, limit, before);
    return { list: page.list.map(wireMessage), total: page.total };
  });

  ctx.route("GET", "/plans", ({ user, query }) => {
    const sessionId = query.get("session_id") ?? "";
    if (!sessionId) return store.list(user!.id).flatMap((s) => store.plans(s.id));
    return store.plans(ownSession(user!.id, sessionId).id);
  });

  ctx.route("GET", "/plans/:planId/tasks", ({ user, params, query }) => {
    const sessionId = query.get("session_id") ?? "";
    const sessions = sessionId ? [ownSession(user!.id, sessionId)] : store.list(user!.id);
    const plan = sessions.flatMap((s) => store.plans(s.id)).find((p) => p.id === params.planId);
    if (!plan) throw notFound("plan not found");
    return store.tasks(plan.id);
  });

  const attachments = registerSessionAttachments(ctx, ownSession, attachmentStageMs);
  registerSessionList(ctx, store);
  const capabilities = registerSessionCapabilities(ctx, store, ownSession);
  registerContextCache(ctx, store, ownSession, capabilities.saved);

  ctx.route("POST", "/sessions/:id/commands", ({ user, params, body }) => {
    const session = ownSession(user!.id, params.id);
    const command = typeof (body as { command?: unknown })?.command === "string" ? (body as { command: string }).command.trim().toLowerCase() : "";
    const busy = activity.get(session.id)?.run !== null && activity.get(session.id)?.run !== undefined;
    switch (command) {
      case "/delete":
        if (!session.can_delete) throw badRequest("/delete is only allowed for sub-sessions");
        activity.get(session.id)?.run?.cancel();
        activity.delete(session.id);
        store.remove(session.id);
        attachments.clear(session.id);
        capabilities.drop(session.id);
        return { kind: "delete", outcome: "deleted" };
      case "/clear-history":
        if (session.session_type === "sub") throw badRequest("/clear-history is only allowed for the main session");
        if (busy) throw badRequest("the session is running");
        store.clearMessages(session.id);
        attachments.clear(session.id);
        return { kind: "clear-history", outcome: "history_cleared" };
      case "/compress": {
        if (busy) return { kind: "compress", outcome: "context_compression_blocked" };
        if (!store.hasContextToCompress(session.id)) return { kind: "compress", outcome: "context_compression_not_needed" };
        store.markContextStart(session.id);
        return { kind: "compress", outcome: "context_compressed" };
      }
      default:
        throw badRequest(`unknown command: ${command || "(empty)"}`);
    }
  });

  /* ------------------------------------------------------------- control */

  const userSessions = (body: Record<string, unknown>) => {
    const name = str(body.user_name) || "demo";
    const user = ctx.users.find(name, "local");
    if (!user) throw notFound(`no such user: ${name}`);
    return { user, main: store.ensureMain(user.id) };
  };

  // {step_ms}: the pause between streamed pieces and steps of runs started from now on
  ctx.control("POST", "sessions/agent", (body) => {
    const value = Number(body.step_ms);
    if (!Number.isFinite(value) || value < 0 || value > 10_000) throw badRequest("step_ms must be 0-10000");
    stepMs = value;
    return { step_ms: stepMs };
  });

  // {user_name?, name?, goal?}: a sub-session under the user's main session
  ctx.control("POST", "sessions/sub", (body) => {
    const { user, main } = userSessions(body);
    return store.create(user.id, {
      name: str(body.name) || "Sub-session",
      session_type: "sub",
      goal: str(body.goal),
      can_delete: true,
      parent_session_id: main.id,
    });
  });

  // {user_name?, session_id?, count, tools?}: appends count stored messages (user, assistant and, with
  // tools, tool messages in turn) to the session (the main session by default)
  ctx.control("POST", "sessions/messages", (body) => {
    const { user, main } = userSessions(body);
    const session = str(body.session_id) ? store.find(user.id, str(body.session_id)) : main;
    if (!session) throw notFound("no such session");
    const count = Number(body.count);
    if (!Number.isSafeInteger(count) || count < 1 || count > 50_000) throw badRequest("count must be 1-50000");
    const roles = body.tools === true ? (["user", "assistant", "tool"] as const) : (["user", "assistant"] as const);
    for (let i = 0; i < count; i += 1) {
      const role = roles[i % roles.length];
      store.append({
        session_id: session.id,
        role,
        name: role === "tool" ? "read_file" : "",
        content: role === "tool" ? [{ type: "tool_result", tool_result: { content: `file ${i}`, tool_call_id: `call_${i}` } }] : `${role} message ${i}`,
        ...(role === "tool" ? { tool_input_preview: JSON.stringify({ path: `docs/${i}.md` }) } : {}),
      }, { quiet: true });
    }
    return { session_id: session.id, last_message_id: store.messages(session.id).at(-1)?.id ?? "" };
  });

  // {user_name?, session_id?}: the session's stored messages as the server sends them
  ctx.control("POST", "sessions/stored", (body) => {
    const { user, main } = userSessions(body);
    const session = str(body.session_id) ? store.find(user.id, str(body.session_id)) : main;
    if (!session) throw notFound("no such session");
    return store.messages(session.id).map(wireMessage);
  });

  // {user_name?, session_id?, kind}: the agent asks one of its questions or approval requests in
  // the session (the main session by default) and waits for the answer; 409 while a run is busy
  ctx.control("POST", "sessions/request", (body) => {
    const { user, main } = userSessions(body);
    const session = str(body.session_id) ? store.find(user.id, str(body.session_id)) : main;
    if (!session) throw notFound("no such session");
    const kind = str(body.kind) as RequestKind;
    if (!REQUEST_KINDS.includes(kind)) throw badRequest(`kind must be one of ${REQUEST_KINDS.join(", ")}`);
    const entry = activityOf(session.id);
    if (entry.run) throw new ApiError(409, "the session is busy", 40900);
    const frame = requestFrame(kind, session.id);
    const run = new AgentRun(stepMs);
    entry.run = run;
    const agent = new ScriptedAgent(store, session.id, emitTo(session.id), run);
    void agent
      .performRequest(frame)
      .catch((error: unknown) => ctx.log(`sessions: request run failed: ${(error as Error)?.message ?? error}`))
      .finally(() => {
        if (entry.run === run) entry.run = null;
      });
    return { session_id: session.id, kind, type: frame.type, request: frame.payload };
  });

  /* ------------------------------------------------------------- channel */

  const sessionOf = (conn: ChannelConnection, payload: Record<string, unknown>, invalidCode: string): SessionRecord => {
    const sessionId = str(payload.session_id).trim();
    if (!sessionId) throw new ChannelError(invalidCode, "session_id is required");
    const session = store.find(conn.user!.id, sessionId);
    if (!session) throw new ChannelError("SESSION_NOT_FOUND", "The session does not exist or you do not have access");
    return session;
  };

  const sendGuidance = (sessionId: string) => {
    ctx.channel.sendToSession(sessionId, "chat.guidance", { items: activityOf(sessionId).guidance, session_id: sessionId });
  };

  /** Runs the agent for one user message, then for the guidance queued meanwhile. */
  const startRun = (sessionId: string, text: string, fileNames: string[] = []) => {
    const entry = activityOf(sessionId);
    const run = new AgentRun(stepMs);
    entry.run = run;
    const agent = new ScriptedAgent(store, sessionId, emitTo(sessionId), run);
    void agent
      .perform(text, fileNames)
      .catch((error: unknown) => {
        ctx.log(`sessions: run failed: ${(error as Error)?.message ?? error}`);
        ctx.channel.sendToSession(sessionId, "error", { code: "BRAIN_HANDLE_FAILED", message: "run failed", session_id: sessionId });
        agent.sessionRuntime("idle", "error");
      })
      .finally(() => {
        if (entry.run !== run) return;
        entry.run = null;
        const queued = entry.guidance;
        if (queued.length === 0 || run.cancelled) return;
        entry.guidance = [];
        sendGuidance(sessionId);
        for (const item of queued) {
          store.append({ session_id: sessionId, role: "user", name: "", content: item.text, client_message_id: item.client_message_id });
        }
        startRun(sessionId, queued[queued.length - 1].text);
      });
  };

  // Events from other features (a trigger's hit) arrive as the user input of a round.
  provideSessionEvents(ctx.store, {
    has: (userId, sessionId) => store.find(userId, sessionId) !== null,
    deliver(userId, sessionId, text) {
      const session = ownSession(userId, sessionId);
      const entry = activityOf(session.id);
      if (entry.run) {
        entry.guidance.push({ id: `guid_${randomBytes(5).toString("hex")}`, client_message_id: "", text });
        sendGuidance(session.id);
        return;
      }
      store.append({ session_id: session.id, role: "user", name: "", content: text });
      startRun(session.id, text);
    },
  });

  ctx.onFrame("chat.message", (conn, payload) => {
    const session = sessionOf(conn, payload, "INVALID_CHAT_MESSAGE");
    const message = payload.message;
    if (typeof message !== "object" || message === null) throw new ChannelError("INVALID_CHAT_MESSAGE", "message is required");
    const content = (message as Record<string, unknown>).content;
    const text = contentText(content);
    if (!text.trim() && !Array.isArray(content)) throw new ChannelError("INVALID_CHAT_MESSAGE", "the message is empty");
    const clientMessageId = str(payload.client_message_id) || str((message as Record<string, unknown>).client_message_id);
    const entry = activityOf(session.id);
    const run = entry.run;

    const approvalReply = /^\s*@\{approval:/i.test(text);
    if (run?.waiter?.kind === "approval" && !approvalReferenceMatches(run.waiter.frame, text)) {
      throw new ChannelError("INVALID_PENDING_REPLY", "The reply names another approval request");
    }
    if (approvalReply && !run?.waiter) {
      // answered already, in this window or another one
      throw new ChannelError("INVALID_PENDING_REPLY", "There is no open approval request for this reply");
    }
    if (run?.waiter) {
      // the answer to an approval or a question
      store.append({ session_id: session.id, role: "user", name: "", content: content as string, client_message_id: clientMessageId });
      run.waiter.resolve(text);
      return;
    }
    if (run) {
      entry.guidance.push({ id: `guid_${randomBytes(5).toString("hex")}`, client_message_id: clientMessageId, text });
      sendGuidance(session.id);
      store.setStatus(session.id, "guidance_queued");
      ctx.channel.sendToSession(session.id, "session.runtime", { last_round_status: "", session_id: session.id, status: "guidance_queued" });
      return;
    }
    store.append({ session_id: session.id, role: "user", name: "", content: content as string, client_message_id: clientMessageId });
    startRun(session.id, text, fileNamesOf(content));
  });

  ctx.onFrame("chat.interrupt", (conn, payload) => {
    const session = sessionOf(conn, payload, "INVALID_CHAT_INTERRUPT");
    const run = activityOf(session.id).run;
    if (!run) throw new ChannelError("CONTEXT_NOT_FOUND", "This session has no active run");
    ctx.channel.sendToSession(session.id, "chat.notice", { code: "interrupt_requested", data: {}, session_id: session.id });
    run.cancel();
  });

  ctx.onFrame("chat.delete_guidance", (conn, payload) => {
    const session = sessionOf(conn, payload, "INVALID_DELETE_GUIDANCE");
    const guidanceId = str(payload.guidance_id);
    if (!guidanceId) throw new ChannelError("INVALID_DELETE_GUIDANCE", "guidance_id is required");
    const entry = activityOf(session.id);
    const rest = entry.guidance.filter((item) => item.id !== guidanceId);
    if (rest.length === entry.guidance.length) throw new ChannelError("DELETE_GUIDANCE_FAILED", "no such guidance message");
    entry.guidance = rest;
    sendGuidance(session.id);
  });

  ctx.onFrame("session.sync_request", (conn, payload) => {
    const session = sessionOf(conn, payload, "INVALID_SESSION_SYNC_REQUEST");
    const lastId = str(payload.last_message_id).trim();
    if (lastId && !HEX_ID.test(lastId)) throw new ChannelError("INVALID_SESSION_SYNC_REQUEST", "last_message_id must be a message id");
    const missing = store.after(session.id, lastId);
    // Only the asking socket gets the catch-up.
    for (let i = 0; i < missing.length; i += SYNC_BATCH_SIZE) {
      const batch = missing.slice(i, i + SYNC_BATCH_SIZE);
      conn.send("session.sync_message", {
        has_more: i + SYNC_BATCH_SIZE < missing.length,
        messages: batch.map(wireMessage),
        session_id: session.id,
      });
    }
    const all = store.messages(session.id);
    conn.send("session.sync_end", { last_message_id: all.length ? all[all.length - 1].id : "", session_id: session.id });
  });

  // A socket that (re)connects while the agent waits for the user sees the open request again.
  ctx.onChannelOpen((conn) => {
    if (!conn.sessionId || !store.find(conn.user!.id, conn.sessionId)) return;
    const entry = activity.get(conn.sessionId);
    if (entry?.guidance.length) conn.send("chat.guidance", { items: entry.guidance, session_id: conn.sessionId });
    const waiter = entry?.run?.waiter;
    if (waiter) conn.send(waiter.frame.type, waiter.frame.payload);
  });
}

export const sessionsFeature: Feature = createSessionsFeature();
