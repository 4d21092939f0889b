// The approval policy as the editor sees it: a JSON document whose rules are evaluated in order,
// the first match deciding. The editor keeps the policy as text; these functions parse it, fill in
// each rule's effective decision, change the rule list and prepare the body that is saved. Unknown
// keys of the policy and of its rules are carried through untouched.

export type PolicyScope = "user" | "system";
export type Rule = Record<string, unknown>;
export interface Policy extends Record<string, unknown> {
  rules?: Rule[];
}

export const DECISIONS = ["inherit", "allow", "approval", "deny"] as const;
export const OPERATIONS = [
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
] as const;
export const RESOURCE_SCOPES = [
  "current_session_child",
  "workspace",
  "personal_data",
  "external",
  "public_library",
] as const;
export const RISKS = ["low", "medium", "high"] as const;
export const SESSION_TYPES = ["main", "sub"] as const;
export const DATA_DOMAINS = ["general", "finance", "personal", "health", "credentials", "admin"] as const;
export const SENSITIVE_ACTIONS = ["read_sensitive", "write_sensitive", "delete", "transfer_out", "execute"] as const;
export const APPROVAL_SCOPES = ["allow_once", "allow_session", "allow_timeboxed"] as const;

/** Keys sent only when they hold text: an empty string is dropped on save. */
export const OPTIONAL_TEXT_KEYS = [
  "tool_id",
  "operation",
  "resource_scope",
  "resource",
  "resource_prefix",
  "host",
  "url_prefix",
  "session_type",
  "data_domain",
  "sensitive_action",
  "risk",
] as const;

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);
const approvalOf = (rule: Rule): Record<string, unknown> => (isObject(rule.approval) ? rule.approval : {});

/** A rule's decision; without one: approval when approval.required is true, else the scope's fallback. */
export function effectiveDecision(rule: Rule, scope: PolicyScope): string {
  if (typeof rule.decision === "string" && rule.decision !== "") return rule.decision;
  if (approvalOf(rule).required === true) return "approval";
  return scope === "user" ? "inherit" : "allow";
}

/** The policy with every rule's effective decision written into it. */
export function withDecisions(policy: Policy, scope: PolicyScope): Policy {
  if (!Array.isArray(policy.rules)) return policy;
  return {
    ...policy,
    rules: policy.rules.map((rule) => (isObject(rule) ? { ...rule, decision: effectiveDecision(rule, scope) } : rule)),
  };
}

export const policyText = (policy: Policy) => JSON.stringify(policy, null, 2);

/** Why a text is not a policy: a translation key, or the parser's own message. */
export type PolicyError = { key: string } | { message: string };
export type ParsedPolicy = { ok: true; policy: Policy } | { ok: false; error: PolicyError };

export function parsePolicy(text: string, scope: PolicyScope): ParsedPolicy {
  if (text.trim() === "") return { ok: true, policy: {} };
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (error) {
    const message = error instanceof Error ? error.message : "";
    return { ok: false, error: message ? { message } : { key: "adminApprovalPolicy.invalidJson" } };
  }
  if (!isObject(value)) return { ok: false, error: { key: "common.jsonObjectRequired" } };
  if (value.rules !== undefined && !Array.isArray(value.rules))
    return { ok: false, error: { key: "adminApprovalPolicy.rulesMustArray" } };
  return { ok: true, policy: withDecisions(value, scope) };
}

export const rulesOf = (policy: Policy): Rule[] =>
  Array.isArray(policy.rules) ? policy.rules.map((r) => (isObject(r) ? r : {})) : [];

export interface RuleCounts {
  rules: number;
  inherit: number;
  approval: number;
  deny: number;
  allow: number;
}

export function countRules(rules: Rule[], scope: PolicyScope): RuleCounts {
  const counts: RuleCounts = { rules: rules.length, inherit: 0, approval: 0, deny: 0, allow: 0 };
  for (const rule of rules) {
    const decision = effectiveDecision(rule, scope);
    if (decision === "inherit" && scope === "user") counts.inherit++;
    else if (decision === "approval") counts.approval++;
    else if (decision === "deny") counts.deny++;
    else counts.allow++;
  }
  return counts;
}

/** The body to save: effective decisions, no empty optional keys, the approval block tidied. */
export function prepareForSave(policy: Policy, scope: PolicyScope): Policy {
  if (!Array.isArray(policy.rules)) return policy;
  const rules = policy.rules.map((raw) => {
    if (!isObject(raw)) return raw;
    const rule: Rule = { ...raw, decision: effectiveDecision(raw, scope) };
    for (const key of OPTIONAL_TEXT_KEYS) if (rule[key] === "") delete rule[key];
    if (rule.decision === "approval") {
      const approval = { ...approvalOf(raw) };
      approval.default_scope =
        typeof approval.default_scope === "string" && approval.default_scope ? approval.default_scope : "allow_once";
      approval.required = typeof approval.required === "boolean" ? approval.required : true;
      if (!approval.default_ttl_seconds) delete approval.default_ttl_seconds;
      rule.approval = approval;
    } else {
      delete rule.approval;
    }
    return rule;
  });
  return { ...policy, rules };
}

/** Sets one key of a rule from a form value: trimmed, a blank value removes the key. */
export function setRuleValue(rule: Rule, key: string, value: string): Rule {
  const next: Rule = { ...rule };
  const trimmed = value.trim();
  if (trimmed === "") delete next[key];
  else next[key] = trimmed;
  if (key === "decision") {
    if (trimmed === "approval") {
      const old = approvalOf(rule);
      const approval: Record<string, unknown> = {
        default_scope: typeof old.default_scope === "string" && old.default_scope ? old.default_scope : "allow_once",
      };
      if (old.default_ttl_seconds !== undefined) approval.default_ttl_seconds = old.default_ttl_seconds;
      approval.required = true;
      next.approval = approval;
    } else {
      delete next.approval;
    }
  }
  return next;
}

/** Changes the approval block; default_scope and required stay filled in, a TTL not above 0 is removed. */
export function setApproval(rule: Rule, change: { required?: boolean; default_scope?: string; ttl?: string }): Rule {
  const approval: Record<string, unknown> = { ...approvalOf(rule) };
  if (change.required !== undefined) approval.required = change.required;
  if (change.default_scope !== undefined) approval.default_scope = change.default_scope;
  if (change.ttl !== undefined) {
    const ttl = Number(change.ttl);
    if (change.ttl.trim() !== "" && Number.isFinite(ttl) && ttl > 0) approval.default_ttl_seconds = ttl;
    else delete approval.default_ttl_seconds;
  }
  if (typeof approval.default_scope !== "string" || approval.default_scope === "")
    approval.default_scope = "allow_once";
  if (typeof approval.required !== "boolean") approval.required = true;
  return { ...rule, approval };
}

export type RuleChange =
  | { kind: "delete"; index: number }
  | { kind: "move"; index: number; by: -1 | 1 }
  | { kind: "replace"; index: number; rule: Rule }
  | { kind: "append"; rule: Rule };

/** Applies a change to the rule list; a move past either end changes nothing. */
export function changeRules(policy: Policy, change: RuleChange): Policy {
  const rules = rulesOf(policy);
  switch (change.kind) {
    case "delete":
      rules.splice(change.index, 1);
      break;
    case "move": {
      const to = change.index + change.by;
      if (to < 0 || to >= rules.length) return policy;
      [rules[change.index], rules[to]] = [rules[to], rules[change.index]];
      break;
    }
    case "replace":
      rules[change.index] = change.rule;
      break;
    case "append":
      rules.push(change.rule);
      break;
  }
  return { ...policy, rules };
}

/** Where an open rule editor goes after a change: its new index, or null when its rule is gone. */
export function followEditor(open: number | null, change: RuleChange, ruleCount: number): number | null {
  if (open === null) return null;
  if (change.kind === "delete") return change.index === open ? null : change.index < open ? open - 1 : open;
  if (change.kind === "move") {
    const to = change.index + change.by;
    if (to < 0 || to >= ruleCount) return open;
    if (change.index === open) return to;
    if (to === open) return change.index;
  }
  return open;
}

export function newRule(kind: "generic" | "tool", scope: PolicyScope): Rule {
  if (kind === "tool")
    return {
      decision: "approval",
      approval: { default_scope: "allow_once", required: true },
      risk: "high",
      tool_id: "",
    };
  if (scope === "user")
    return {
      decision: "inherit",
      operation: "workspace.delete",
      resource_scope: "workspace",
      sensitive_action: "delete",
    };
  return {
    decision: "approval",
    approval: { default_scope: "allow_once", required: true },
    operation: "workspace.delete",
    resource_scope: "workspace",
    risk: "high",
    sensitive_action: "delete",
  };
}
