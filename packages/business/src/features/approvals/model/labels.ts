// Translation keys of the policy's choices, in the order the selects offer them. A value outside a
// list is shown as it stands; an empty one shows the default word.
import type { TFunction } from "i18next";
import type { PolicyScope, Rule } from "./policy";

type Choice = readonly [value: string, key: string];
const k = (name: string) => `adminApprovalPolicy.${name}`;

export const DECISION_CHOICES: readonly Choice[] = [
  ["inherit", k("decisionInherit")],
  ["allow", k("decisionAllow")],
  ["approval", k("decisionApproval")],
  ["deny", k("decisionDeny")],
];
export const OPERATION_CHOICES: readonly Choice[] = [
  ["", k("operationAny")],
  ["network.request", k("operationNetworkRequest")],
  ["workspace.read", k("operationWorkspaceRead")],
  ["workspace.write", k("operationWorkspaceWrite")],
  ["workspace.delete", k("operationWorkspaceDelete")],
  ["process.exec", k("operationProcessExec")],
  ["data.read", k("operationDataRead")],
  ["data.write", k("operationDataWrite")],
  ["data.delete", k("operationDataDelete")],
  ["data.transfer_out", k("operationDataTransferOut")],
  ["session.create_sub", k("operationSessionCreateSub")],
  ["session.finish", k("operationSessionFinish")],
  ["skill.activate", k("operationSkillActivate")],
  ["skill.submit", k("operationSkillSubmit")],
];
export const SCOPE_CHOICES: readonly Choice[] = [
  ["", k("scopeAny")],
  ["current_session_child", k("scopeCurrentSessionChild")],
  ["workspace", k("scopeWorkspace")],
  ["personal_data", k("scopePersonalData")],
  ["external", k("scopeExternal")],
  ["public_library", k("scopePublicLibrary")],
];
export const RISK_CHOICES: readonly Choice[] = [
  ["", k("riskInherit")],
  ["low", k("riskLow")],
  ["medium", k("riskMedium")],
  ["high", k("riskHigh")],
];
export const SESSION_TYPE_CHOICES: readonly Choice[] = [
  ["", k("sessionAny")],
  ["main", k("sessionMain")],
  ["sub", k("sessionSub")],
];
export const DATA_DOMAIN_CHOICES: readonly Choice[] = [
  ["", k("dataDomainAny")],
  ["general", k("dataDomainGeneral")],
  ["finance", k("dataDomainFinance")],
  ["personal", k("dataDomainPersonal")],
  ["health", k("dataDomainHealth")],
  ["credentials", k("dataDomainCredentials")],
  ["admin", k("dataDomainAdmin")],
];
export const SENSITIVE_ACTION_CHOICES: readonly Choice[] = [
  ["", k("sensitiveActionAny")],
  ["read_sensitive", k("sensitiveActionRead")],
  ["write_sensitive", k("sensitiveActionWrite")],
  ["delete", k("sensitiveActionDelete")],
  ["transfer_out", k("sensitiveActionTransferOut")],
  ["execute", k("sensitiveActionExecute")],
];
export const APPROVAL_SCOPE_CHOICES: readonly Choice[] = [
  ["allow_once", k("approvalScopeAllowOnce")],
  ["allow_session", k("approvalScopeAllowSession")],
  ["allow_timeboxed", k("approvalScopeAllowTimeboxed")],
];

export const decisionChoices = (scope: PolicyScope) =>
  scope === "user" ? DECISION_CHOICES : DECISION_CHOICES.slice(1);

/** The label of a value: its choice's text, the value itself when unlisted, `common.default` when empty and unlisted. */
export function choiceLabel(t: TFunction, choices: readonly Choice[], value: unknown): string {
  const v = typeof value === "string" ? value : "";
  const found = choices.find(([choice]) => choice === v);
  if (found) return t(found[1]);
  return v === "" ? t("common.default") : v;
}

/** Scope, risk and session type labels joined by " / ". */
export const ruleSummary = (t: TFunction, rule: Rule) =>
  [
    choiceLabel(t, SCOPE_CHOICES, rule.resource_scope),
    choiceLabel(t, RISK_CHOICES, rule.risk),
    choiceLabel(t, SESSION_TYPE_CHOICES, rule.session_type),
  ].join(" / ");

const SEARCHED_KEYS = [
  "tool_id",
  "operation",
  "resource_scope",
  "risk",
  "session_type",
  "data_domain",
  "sensitive_action",
  "resource",
  "resource_prefix",
  "host",
  "url_prefix",
] as const;

export function ruleSearchText(t: TFunction, rule: Rule, index: number, decisionLabel: string): string {
  const values = SEARCHED_KEYS.map((key) => (typeof rule[key] === "string" ? (rule[key] as string) : ""));
  return [
    String(index + 1),
    ...values,
    choiceLabel(t, OPERATION_CHOICES, rule.operation),
    decisionLabel,
    ruleSummary(t, rule),
  ]
    .join("\n")
    .toLocaleLowerCase();
}
