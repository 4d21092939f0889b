// Approvals: the register of approval tickets (GET /approvals) and the user's personal approval
// policy (GET and POST /me/approval-policy). A policy is stored as the user sent it; every unknown key
// of the policy and of its rules is kept. Saving checks the shape and the rule values and refuses
// the whole policy on the first fault, so nothing is stored half-way.
import { randomBytes } from "node:crypto";
import { badRequest } from "../envelope.ts";
import type { Feature, FeatureContext } from "./registry.ts";

export interface Ticket {
  id: string;
  session_id: string;
  tool_id: string;
  intent: string;
  status: string;
  risk: string;
  decision_scope: string;
  resources: string[];
  host_allow: string[];
  expires_at: number;
  approval_ref: string;
  approval_channel_id: string;
  preview: Record<string, string>;
  user_id: string;
}

interface ApprovalsDoc {
  tickets: Ticket[];
  policies: Record<string, Record<string, unknown>>;
}

const DECISIONS = ["inherit", "allow", "approval", "deny"];
const ENUMS: Record<string, string[]> = {
  operation: [
    "network.request",
    "workspace.read",
    "workspace.write",
    "workspace.delete",
    "process.exec",
    "data.read",
    "data.write",
    "data.delete",
    "data.transfer_out",
    "session.create_sub",
    "session.finish",
    "skill.activate",
    "skill.submit",
  ],
  resource_scope: ["current_session_child", "workspace", "personal_data", "external", "public_library"],
  risk: ["low", "medium", "high"],
  session_type: ["main", "sub"],
  data_domain: ["general", "finance", "personal", "health", "credentials", "admin"],
  sensitive_action: ["read_sensitive", "write_sensitive", "delete", "transfer_out", "execute"],
};
const TEXT_KEYS = ["tool_id", "resource", "resource_prefix", "host", "url_prefix"];
const SCOPES = ["allow_once", "allow_session", "allow_timeboxed"];
export const MAX_RULES = 500;

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

/** Checks a personal policy; throws a 400 naming the first fault. */
export function checkPolicy(body: unknown): Record<string, unknown> {
  if (!isObject(body)) throw badRequest("policy must be a JSON object");
  const rules = body.rules ?? [];
  if (!Array.isArray(rules)) throw badRequest("rules must be an array");
  if (rules.length > MAX_RULES) throw badRequest(`at most ${MAX_RULES} rules`);
  rules.forEach((rule, i) => {
    const at = `rules[${i}]`;
    if (!isObject(rule)) throw badRequest(`${at} must be an object`);
    if (rule.decision !== undefined && !DECISIONS.includes(rule.decision as string))
      throw badRequest(`${at}.decision must be one of ${DECISIONS.join(", ")}`);
    for (const [key, values] of Object.entries(ENUMS)) {
      if (rule[key] !== undefined && !values.includes(rule[key] as string))
        throw badRequest(`${at}.${key} must be one of ${values.join(", ")}`);
    }
    for (const key of TEXT_KEYS)
      if (rule[key] !== undefined && typeof rule[key] !== "string") throw badRequest(`${at}.${key} must be text`);
    if (rule.approval !== undefined) {
      const a = rule.approval;
      if (!isObject(a)) throw badRequest(`${at}.approval must be an object`);
      if (a.required !== undefined && typeof a.required !== "boolean")
        throw badRequest(`${at}.approval.required must be true or false`);
      if (a.default_scope !== undefined && !SCOPES.includes(a.default_scope as string))
        throw badRequest(`${at}.approval.default_scope must be one of ${SCOPES.join(", ")}`);
      const ttl = a.default_ttl_seconds;
      if (ttl !== undefined && (typeof ttl !== "number" || !Number.isSafeInteger(ttl) || ttl < 0))
        throw badRequest(`${at}.approval.default_ttl_seconds must be a whole number of seconds`);
    }
  });
  return body;
}

const hex = (bytes: number) => randomBytes(bytes).toString("hex");

/** A made-up ticket; `fields` override the defaults. */
export function makeTicket(userId: string, i: number, fields: Partial<Ticket> = {}): Ticket {
  const kinds = [
    {
      tool_id: "shell.exec",
      intent: "需要执行受控工具: shell.exec",
      risk: "high",
      preview: { command: `rm -rf build/cache-${i}`, working_dir: "/workspace" },
    },
    {
      tool_id: "mail.send",
      intent: `Send the weekly report #${i}`,
      risk: "medium",
      preview: { subject: "Weekly report", recipient: "team@example.com", body_summary: "Figures of the week" },
    },
    { tool_id: "", intent: "", risk: "", preview: { detail: `Read personal data set ${i}` } },
    {
      tool_id: "http.fetch",
      intent: `Fetch prices ${i}`,
      risk: "low",
      preview: { detail: "GET https://api.example.com/prices" },
    },
  ];
  const kind = kinds[i % kinds.length];
  const statuses = ["pending", "approved", "rejected", "expired"];
  const preview = {
    detail: "",
    command: "",
    structure: "",
    subject: "",
    body_summary: "",
    recipient: "",
    working_dir: "",
    ...kind.preview,
  };
  return {
    id: hex(8),
    session_id: i % 3 === 0 ? `sess-${i}` : hex(8),
    tool_id: kind.tool_id,
    intent: kind.intent,
    status: statuses[i % statuses.length],
    risk: kind.risk,
    decision_scope: i % 4 === 1 ? "allow_once" : "",
    resources: i % 2 ? [`workspace/reports/${i}`] : [],
    host_allow: kind.tool_id === "http.fetch" ? ["api.example.com"] : [],
    expires_at: Date.now() + 3_600_000,
    approval_ref: hex(4),
    approval_channel_id: "",
    preview,
    user_id: userId,
    ...fields,
  };
}

export const approvalsFeature: Feature = { name: "approvals", register: (ctx) => registerApprovals(ctx) };

function registerApprovals(ctx: FeatureContext): void {
  const doc = ctx.store.document<ApprovalsDoc>("approvals", () => ({ tickets: [], policies: {} }));

  ctx.route("GET", "/approvals", ({ user }) =>
    doc
      .get()
      .tickets.filter((t) => t.user_id === user!.id)
      .map(({ user_id: _owner, ...ticket }) => ticket),
  );

  ctx.route("GET", "/me/approval-policy", ({ user }) => doc.get().policies[user!.id] ?? { rules: [] });

  ctx.route("POST", "/me/approval-policy", ({ user, body }) => {
    const policy = checkPolicy(body);
    doc.update((d) => {
      d.policies[user!.id] = policy;
    });
    return policy;
  });

  // ---- control interface ----
  // POST approvals/seed {user_name, count?, tickets?: Partial<Ticket>[]}: adds made-up tickets, or
  // the given ones, for a user.
  ctx.control("POST", "approvals/seed", (b) => {
    const user = ctx.users.find(String(b.user_name ?? ""));
    if (!user) throw badRequest("user_name names no user");
    const given = Array.isArray(b.tickets) ? (b.tickets as Partial<Ticket>[]) : null;
    const count = given ? given.length : Number(b.count ?? 8);
    if (!Number.isSafeInteger(count) || count < 0 || count > 20_000) throw badRequest("count must be 0-20000");
    const made = Array.from({ length: count }, (_, i) => makeTicket(user.id, i, given ? given[i] : {}));
    doc.update((d) => {
      d.tickets.push(...made);
    });
    return { ids: made.map((t) => t.id) };
  });
}
