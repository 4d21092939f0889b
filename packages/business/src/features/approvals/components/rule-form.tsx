import { useId } from "react";
import { useTranslation } from "react-i18next";
import { Input, Label, NativeSelect } from "../../../ui/input";
import { toolSuggestions, useSelectableTools } from "../api/list-selectable-tools";
import {
  APPROVAL_SCOPE_CHOICES,
  DATA_DOMAIN_CHOICES,
  decisionChoices,
  OPERATION_CHOICES,
  RISK_CHOICES,
  SCOPE_CHOICES,
  SENSITIVE_ACTION_CHOICES,
  SESSION_TYPE_CHOICES,
} from "../model/labels";
import { effectiveDecision, setApproval, setRuleValue, type PolicyScope, type Rule } from "../model/policy";

export interface RuleFormProps {
  rule: Rule;
  scope: PolicyScope;
  onChange: (rule: Rule) => void;
}

const str = (v: unknown) => (typeof v === "string" ? v : "");

/** Every field of one rule; each change is written straight into the rule. */
export function RuleForm({ rule, scope, onChange }: RuleFormProps) {
  const { t } = useTranslation();
  const id = useId();
  const tools = useSelectableTools(true);
  const suggestions = toolSuggestions(tools.data ?? []);
  const decision = effectiveDecision(rule, scope);
  const approval =
    typeof rule.approval === "object" && rule.approval !== null ? (rule.approval as Record<string, unknown>) : {};
  const set = (key: string) => (value: string) => onChange(setRuleValue(rule, key, value));

  const select = (
    key: string,
    label: string,
    choices: readonly (readonly [string, string])[],
    value = str(rule[key]),
  ) => {
    const listed = choices.some(([choice]) => choice === value);
    return (
      <div className="flex flex-col gap-1">
        <Label htmlFor={`${id}-${key}`}>{label}</Label>
        <NativeSelect id={`${id}-${key}`} value={value} onChange={(event) => set(key)(event.target.value)}>
          {listed ? null : <option value={value}>{value || t("common.default")}</option>}
          {choices.map(([choice, labelKey]) => (
            <option key={choice} value={choice}>
              {t(labelKey)}
            </option>
          ))}
        </NativeSelect>
      </div>
    );
  };
  const text = (key: string, label: string, placeholder: string) => (
    <div className="flex flex-col gap-1">
      <Label htmlFor={`${id}-${key}`}>{label}</Label>
      <Input
        id={`${id}-${key}`}
        value={str(rule[key])}
        placeholder={placeholder}
        onChange={(event) => set(key)(event.target.value)}
      />
    </div>
  );

  return (
    <div className="grid gap-3 sm:grid-cols-2" data-testid="rule-form">
      <div className="flex flex-col gap-1 sm:col-span-2">
        <Label htmlFor={`${id}-tool_id`}>{t("adminApprovalPolicy.tool")}</Label>
        <Input
          id={`${id}-tool_id`}
          list={`${id}-tools`}
          value={str(rule.tool_id)}
          placeholder={t("adminApprovalPolicy.toolPlaceholder")}
          onChange={(event) => set("tool_id")(event.target.value)}
        />
        <datalist id={`${id}-tools`}>
          {suggestions.map((s) => (
            <option key={s.value} value={s.value} label={s.label} />
          ))}
        </datalist>
      </div>
      {select("operation", t("adminApprovalPolicy.operation"), OPERATION_CHOICES)}
      {select("decision", t("adminApprovalPolicy.decision"), decisionChoices(scope), decision)}
      {select("resource_scope", t("adminApprovalPolicy.resourceScope"), SCOPE_CHOICES)}
      {select("risk", t("adminApprovalPolicy.risk"), RISK_CHOICES)}
      {select("session_type", t("adminApprovalPolicy.sessionType"), SESSION_TYPE_CHOICES)}
      {select("data_domain", t("adminApprovalPolicy.dataDomain"), DATA_DOMAIN_CHOICES)}
      {select("sensitive_action", t("adminApprovalPolicy.sensitiveAction"), SENSITIVE_ACTION_CHOICES)}
      {text("resource", t("adminApprovalPolicy.resource"), "sessions/...")}
      {text("resource_prefix", t("adminApprovalPolicy.resourcePrefix"), "sessions/<id>/artifacts/")}
      {text("host", t("adminApprovalPolicy.host"), "api.example.com")}
      {text("url_prefix", t("adminApprovalPolicy.urlPrefix"), "https://api.example.com/v1/")}
      {decision === "approval" ? (
        <div
          className="flex flex-col gap-3 rounded-lg border border-zinc-200 p-3 sm:col-span-2 dark:border-zinc-800"
          data-testid="approval-box"
        >
          <label className="flex items-center gap-2 text-sm text-zinc-800 dark:text-zinc-200">
            <input
              type="checkbox"
              checked={approval.required !== false}
              onChange={(event) => onChange(setApproval(rule, { required: event.target.checked }))}
            />
            {t("adminApprovalPolicy.approvalRequired")}
          </label>
          <div className="grid gap-3 sm:grid-cols-2">
            <div className="flex flex-col gap-1">
              <Label htmlFor={`${id}-scope`}>{t("adminApprovalPolicy.approvalScope")}</Label>
              <NativeSelect
                id={`${id}-scope`}
                value={str(approval.default_scope) || "allow_once"}
                onChange={(event) => onChange(setApproval(rule, { default_scope: event.target.value }))}
              >
                {APPROVAL_SCOPE_CHOICES.map(([choice, labelKey]) => (
                  <option key={choice} value={choice}>
                    {t(labelKey)}
                  </option>
                ))}
              </NativeSelect>
            </div>
            <div className="flex flex-col gap-1">
              <Label htmlFor={`${id}-ttl`}>{t("adminApprovalPolicy.approvalTTLSeconds")}</Label>
              <Input
                id={`${id}-ttl`}
                type="number"
                min={0}
                placeholder="3600"
                defaultValue={
                  typeof approval.default_ttl_seconds === "number" ? String(approval.default_ttl_seconds) : ""
                }
                onChange={(event) => onChange(setApproval(rule, { ttl: event.target.value }))}
              />
            </div>
          </div>
        </div>
      ) : null}
    </div>
  );
}
