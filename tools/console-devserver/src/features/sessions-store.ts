// Agent sessions of the dev server: session records, their stored messages (ids are hexadecimal
// numbers without padding that only grow, across all sessions: "ff" comes before "100"), plans and
// plan tasks. Kept in one document, so with --data they survive a restart.
import { randomBytes } from "node:crypto";
import type { DataStore, JsonDocument } from "../store.ts";

export interface UsageRecord {
  prompt_tokens: number;
  completion_tokens: number;
  total_tokens: number;
  cached_prompt_tokens: number;
  tool_call_count: number;
}

export interface StoredMessage {
  id: string;
  session_id: string;
  role: "user" | "assistant" | "tool";
  name: string;
  content: string | Record<string, unknown>[];
  client_message_id?: string;
  created_at: number;
  tool_input_preview?: string;
  usage?: UsageRecord | null;
}

export interface SessionRecord {
  id: string;
  name: string;
  session_type: string;
  parent_session_id?: string;
  /** "" for a plain session, "project", "connector" or "team_agent" */
  purpose?: string;
  status: string;
  last_round_status: string;
  goal: string;
  can_delete: boolean;
  session_ref: string;
  last_message_id: string;
  context_start_message_id: string;
  user_id: string;
  updated_at: number;
  agent_definition: Record<string, unknown> | null;
  stats: {
    latest_context_budget_tokens: number;
    latest_context_tokens: number;
    total_model_calls: number;
    total_tool_calls: number;
    total_usage: UsageRecord;
  };
}

export interface NewSession {
  name: string;
  session_type: string;
  goal: string;
  can_delete: boolean;
  parent_session_id?: string;
  purpose?: string;
  agent_definition?: Record<string, unknown> | null;
}

export type PlanStatus = "active" | "waiting" | "paused" | "done" | "failed" | "canceled";
export type TaskStatus = "created" | "running" | "paused" | "done" | "failed" | "canceled";

export interface PlanRecord {
  id: string;
  session_id: string;
  title: string;
  objective: string;
  status: PlanStatus;
  created_at: number;
  updated_at: number;
  closed_at: number;
}

export interface TaskRecord {
  id: string;
  plan_id: string;
  title: string;
  objective: string;
  order: number;
  status: TaskStatus;
  inputs: string[];
  outputs: string[];
  result_outputs: string[];
  evidence_refs: string[];
  no_external_evidence: boolean;
  task_session_id: string;
  failure_reason: string;
  started_at: number;
  finished_at: number;
  created_at: number;
  updated_at: number;
}

interface SessionsDocument {
  nextMessageId: number;
  sessions: SessionRecord[];
  messages: Record<string, StoredMessage[]>;
  plans: Record<string, PlanRecord[]>;
  tasks: Record<string, TaskRecord[]>;
}

/** The first message id: a fresh server crosses from "ff" to "100" within its first conversation. */
const FIRST_MESSAGE_ID = 0xf0;
const CONTEXT_BUDGET_TOKENS = 128_000;

export const zeroUsage = (): UsageRecord => ({
  prompt_tokens: 0,
  completion_tokens: 0,
  total_tokens: 0,
  cached_prompt_tokens: 0,
  tool_call_count: 0,
});

/** A session id the console treats as real: hexadecimal, never only decimal digits. */
function newSessionId(): string {
  return `a${randomBytes(11).toString("hex")}`;
}

export class SessionsStore {
  private readonly doc: JsonDocument<SessionsDocument>;
  /** Told of every message stored with `append` (not of bulk ones). */
  onStored: ((message: StoredMessage) => void) | null = null;

  constructor(store: DataStore) {
    this.doc = store.document<SessionsDocument>("sessions", () => ({
      nextMessageId: FIRST_MESSAGE_ID,
      sessions: [],
      messages: {},
      plans: {},
      tasks: {},
    }));
  }

  list(userId: string): SessionRecord[] {
    return this.doc.get().sessions.filter((s) => s.user_id === userId);
  }

  /** The user's session with this id, or null (another user's session is never returned). */
  find(userId: string, sessionId: string): SessionRecord | null {
    return this.doc.get().sessions.find((s) => s.id === sessionId && s.user_id === userId) ?? null;
  }

  findAny(sessionId: string): SessionRecord | null {
    return this.doc.get().sessions.find((s) => s.id === sessionId) ?? null;
  }

  /** Gives the user's session a new name; null when the user has no such session. */
  rename(userId: string, sessionId: string, name: string): SessionRecord | null {
    return this.doc.update((d) => {
      const session = d.sessions.find((s) => s.id === sessionId && s.user_id === userId);
      if (!session) return null;
      session.name = name;
      session.updated_at = Date.now();
      return { ...session };
    });
  }

  ensureMain(userId: string): SessionRecord {
    const existing = this.list(userId).find((s) => s.session_type === "main");
    if (existing) return existing;
    return this.create(userId, { name: "Main session", session_type: "main", goal: "", can_delete: false });
  }

  /** A new session of the user (a sub-session names its parent). */
  create(userId: string, fields: NewSession): SessionRecord {
    const [record] = this.createMany(userId, [fields]);
    return record;
  }

  /** Several new sessions of the user in one change (newest last). */
  createMany(userId: string, list: readonly NewSession[]): SessionRecord[] {
    const now = Date.now();
    const records = list.map((fields, i) => this.newRecord(userId, fields, now + i));
    this.doc.update((d) => {
      d.sessions.push(...records);
    });
    return records;
  }

  private newRecord(userId: string, fields: NewSession, now: number): SessionRecord {
    const id = newSessionId();
    const { agent_definition = null, ...rest } = fields;
    return {
      id,
      ...rest,
      status: "idle",
      last_round_status: "",
      session_ref: `@{session:${id}}`,
      last_message_id: "",
      context_start_message_id: "",
      user_id: userId,
      updated_at: now,
      agent_definition,
      stats: {
        latest_context_budget_tokens: CONTEXT_BUDGET_TOKENS,
        latest_context_tokens: 0,
        total_model_calls: 0,
        total_tool_calls: 0,
        total_usage: zeroUsage(),
      },
    };
  }

  /** Takes the next message id; ids grow across all sessions. */
  allocateMessageId(): string {
    return this.doc.update((d) => {
      const id = d.nextMessageId;
      d.nextMessageId += 1;
      return id.toString(16);
    });
  }

  /** Stores a message (with an id taken earlier, or a new one) and returns it. */
  append(message: Omit<StoredMessage, "id" | "created_at"> & { id?: string }, options: { quiet?: boolean } = {}): StoredMessage {
    const stored: StoredMessage = { ...message, id: message.id ?? this.allocateMessageId(), created_at: Date.now() };
    this.doc.update((d) => {
      const list = (d.messages[stored.session_id] ??= []);
      list.push(stored);
      list.sort((a, b) => compareIds(a.id, b.id));
      const session = d.sessions.find((s) => s.id === stored.session_id);
      if (session) {
        session.last_message_id = list[list.length - 1].id;
        session.updated_at = stored.created_at;
        if (stored.usage) {
          const total = session.stats.total_usage;
          for (const key of Object.keys(total) as (keyof UsageRecord)[]) total[key] += stored.usage[key];
          session.stats.total_model_calls += 1;
          session.stats.latest_context_tokens = stored.usage.prompt_tokens;
        }
        if (stored.role === "tool") session.stats.total_tool_calls += 1;
      }
    });
    if (!options.quiet) this.onStored?.(stored);
    return stored;
  }

  messages(sessionId: string): StoredMessage[] {
    return this.doc.get().messages[sessionId] ?? [];
  }

  /** The last `limit` messages before `beforeId` (all when empty), oldest first, and the total. */
  page(sessionId: string, limit: number, beforeId: string): { list: StoredMessage[]; total: number } {
    const all = this.messages(sessionId);
    const before = beforeId ? all.filter((m) => compareIds(m.id, beforeId) < 0) : all;
    return { list: before.slice(Math.max(0, before.length - limit)), total: all.length };
  }

  /** Messages after `lastId` (all when empty), oldest first. */
  after(sessionId: string, lastId: string): StoredMessage[] {
    const all = this.messages(sessionId);
    return lastId ? all.filter((m) => compareIds(m.id, lastId) > 0) : all;
  }

  /** Removes the session's messages (clear history); answers how many went. */
  clearMessages(sessionId: string): number {
    return this.doc.update((d) => {
      const count = d.messages[sessionId]?.length ?? 0;
      d.messages[sessionId] = [];
      const session = d.sessions.find((s) => s.id === sessionId);
      if (session) {
        session.last_message_id = "";
        session.context_start_message_id = "";
        session.stats.latest_context_tokens = 0;
      }
      return count;
    });
  }

  /** Removes a session with its messages and plans. */
  remove(sessionId: string): void {
    this.doc.update((d) => {
      d.sessions = d.sessions.filter((s) => s.id !== sessionId);
      delete d.messages[sessionId];
      for (const plan of d.plans[sessionId] ?? []) delete d.tasks[plan.id];
      delete d.plans[sessionId];
    });
  }

  /** Whether messages arrived since the context was last compressed. */
  hasContextToCompress(sessionId: string): boolean {
    const session = this.findAny(sessionId);
    const list = this.messages(sessionId);
    if (!session || list.length === 0) return false;
    return !session.context_start_message_id || compareIds(list[list.length - 1].id, session.context_start_message_id) > 0;
  }

  setStatus(sessionId: string, status: string, lastRoundStatus?: string): void {
    this.doc.update((d) => {
      const session = d.sessions.find((s) => s.id === sessionId);
      if (!session) return;
      session.status = status;
      if (lastRoundStatus !== undefined) session.last_round_status = lastRoundStatus;
    });
  }

  markContextStart(sessionId: string): void {
    this.doc.update((d) => {
      const session = d.sessions.find((s) => s.id === sessionId);
      if (session) {
        session.context_start_message_id = session.last_message_id;
        session.stats.latest_context_tokens = 0;
      }
    });
  }

  plans(sessionId: string): PlanRecord[] {
    return this.doc.get().plans[sessionId] ?? [];
  }

  tasks(planId: string): TaskRecord[] {
    return this.doc.get().tasks[planId] ?? [];
  }

  createPlan(sessionId: string, title: string, taskTitles: string[]): PlanRecord {
    const now = Date.now();
    const plan: PlanRecord = {
      id: `plan_${randomBytes(6).toString("hex")}`,
      session_id: sessionId,
      title,
      objective: title,
      status: "active",
      created_at: now,
      updated_at: now,
      closed_at: 0,
    };
    const tasks = taskTitles.map(
      (taskTitle, order): TaskRecord => ({
        id: `task_${randomBytes(6).toString("hex")}`,
        plan_id: plan.id,
        title: taskTitle,
        objective: taskTitle,
        order,
        status: "created",
        inputs: [],
        outputs: [],
        result_outputs: [],
        evidence_refs: [],
        no_external_evidence: true,
        task_session_id: sessionId,
        failure_reason: "",
        started_at: 0,
        finished_at: 0,
        created_at: now,
        updated_at: now,
      }),
    );
    this.doc.update((d) => {
      (d.plans[sessionId] ??= []).push(plan);
      d.tasks[plan.id] = tasks;
    });
    return plan;
  }

  setTaskStatus(planId: string, taskId: string, status: TaskStatus): void {
    this.doc.update((d) => {
      const now = Date.now();
      const task = d.tasks[planId]?.find((t) => t.id === taskId);
      if (!task) return;
      task.status = status;
      task.updated_at = now;
      if (status === "running") task.started_at = now;
      if (status === "done" || status === "failed") task.finished_at = now;
      const plan = Object.values(d.plans)
        .flat()
        .find((p) => p.id === planId);
      if (plan && d.tasks[planId].every((t) => t.status === "done")) {
        plan.status = "done";
        plan.closed_at = now;
        plan.updated_at = now;
      }
    });
  }
}

/** Message ids are fixed-width hexadecimal; a shorter or longer id still compares by value. */
export function compareIds(a: string, b: string): number {
  const x = a.replace(/^0+/, "");
  const y = b.replace(/^0+/, "");
  if (x.length !== y.length) return x.length - y.length;
  return x < y ? -1 : x > y ? 1 : 0;
}

/**
 * A stored message as the server sends it: optional fields without a value go out as null, as a
 * real server does, so clients see those shapes.
 */
export function wireMessage(message: StoredMessage): Record<string, unknown> {
  const content = Array.isArray(message.content) ? message.content.map(wirePart) : message.content;
  return {
    ...message,
    content,
    client_message_id: message.client_message_id ?? null,
    tool_input_preview: message.tool_input_preview ?? null,
    usage: message.usage ?? null,
    omit_context_assembly: null,
  };
}

function wirePart(part: Record<string, unknown>): Record<string, unknown> {
  if (part.type === "tool_result" && typeof part.tool_result === "object" && part.tool_result !== null) {
    const result = part.tool_result as Record<string, unknown>;
    return { ...part, tool_result: { ...result, observation: result.observation ?? null } };
  }
  if (part.type === "reasoning" && typeof part.reasoning === "object" && part.reasoning !== null) {
    const reasoning = part.reasoning as Record<string, unknown>;
    return { ...part, reasoning: { ...reasoning, summary: reasoning.summary ?? null } };
  }
  return part;
}
