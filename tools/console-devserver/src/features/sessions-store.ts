// Agent sessions of the dev server: session records, their stored messages (ids are fixed-width
// hexadecimal numbers that only grow, across all sessions), plans and plan tasks. Kept in one
// document, so with --data they survive a restart.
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
  status: string;
  last_round_status: string;
  goal: string;
  can_delete: boolean;
  session_ref: string;
  last_message_id: string;
  context_start_message_id: string;
  user_id: string;
  updated_at: number;
  agent_definition: null;
  stats: {
    latest_context_budget_tokens: number;
    latest_context_tokens: number;
    total_model_calls: number;
    total_tool_calls: number;
    total_usage: UsageRecord;
  };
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

const MESSAGE_ID_WIDTH = 12;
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

  constructor(store: DataStore) {
    this.doc = store.document<SessionsDocument>("sessions", () => ({
      nextMessageId: 0x1000,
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

  ensureMain(userId: string): SessionRecord {
    const existing = this.list(userId).find((s) => s.session_type === "main");
    if (existing) return existing;
    const id = newSessionId();
    const record: SessionRecord = {
      id,
      name: "Main session",
      session_type: "main",
      status: "idle",
      last_round_status: "",
      goal: "",
      can_delete: false,
      session_ref: `@{session:${id}}`,
      last_message_id: "",
      context_start_message_id: "",
      user_id: userId,
      updated_at: Date.now(),
      agent_definition: null,
      stats: {
        latest_context_budget_tokens: CONTEXT_BUDGET_TOKENS,
        latest_context_tokens: 0,
        total_model_calls: 0,
        total_tool_calls: 0,
        total_usage: zeroUsage(),
      },
    };
    this.doc.update((d) => {
      d.sessions.push(record);
    });
    return record;
  }

  /** Takes the next message id; ids grow across all sessions. */
  allocateMessageId(): string {
    return this.doc.update((d) => {
      const id = d.nextMessageId;
      d.nextMessageId += 1;
      return id.toString(16).padStart(MESSAGE_ID_WIDTH, "0");
    });
  }

  /** Stores a message (with an id taken earlier, or a new one) and returns it. */
  append(message: Omit<StoredMessage, "id" | "created_at"> & { id?: string }): StoredMessage {
    const stored: StoredMessage = { ...message, id: message.id ?? this.allocateMessageId(), created_at: Date.now() };
    this.doc.update((d) => {
      const list = (d.messages[stored.session_id] ??= []);
      list.push(stored);
      list.sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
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
