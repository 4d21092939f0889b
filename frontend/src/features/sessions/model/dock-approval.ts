// The approval card's lines: the summary and each non-empty detail with its label key.
import type { ApprovalRequest } from "../channel-protocol";

type T = (key: string, options?: Record<string, unknown>) => string;

/** Internal capability names in the agent's text, read out in the user's words. */
export function readableCapabilities(text: string, t: T): string {
  return text
    .replaceAll("selected_tool_ids", t("approval.toolCapability"))
    .replaceAll("selected_skill_ids", t("approval.skillCapability"))
    .replaceAll("session_meta", t("approval.advancedConfig"));
}

export function approvalSummary(request: ApprovalRequest, t: T): string {
  if (request.intent) return readableCapabilities(request.intent, t);
  return t("approval.summaryRequiresApproval", { toolName: request.tool || t("approval.toolExecution") });
}

const RISK_KEYS: Record<string, string> = {
  high: "approval.highRisk",
  medium: "approval.mediumRisk",
  low: "approval.lowRisk",
};

export function riskLabel(risk: string, t: T): string {
  if (!risk) return t("approval.riskUnspecified");
  return RISK_KEYS[risk] ? t(RISK_KEYS[risk]) : risk;
}

export interface ApprovalRow {
  labelKey: string;
  value: string;
  /** shown pre-formatted */
  pre: boolean;
}

export function approvalRows(request: ApprovalRequest, t: T): ApprovalRow[] {
  const { preview, constraints } = request;
  const rows: ApprovalRow[] = [
    { labelKey: "common.tools", value: request.tool, pre: false },
    { labelKey: "approvalRequest.approvalRef", value: request.approval_ref, pre: false },
    { labelKey: "approvalRequest.riskLevel", value: riskLabel(request.risk, t), pre: false },
    { labelKey: "approvalRequest.order", value: preview.command, pre: true },
    { labelKey: "approvalRequest.workingDirectory", value: preview.working_dir, pre: false },
    { labelKey: "approvalRequest.recipient", value: preview.recipient, pre: false },
    { labelKey: "approvalRequest.theme", value: preview.subject, pre: false },
    { labelKey: "approvalRequest.textAbstract", value: preview.body_summary, pre: false },
    { labelKey: "approvalRequest.structure", value: readableCapabilities(preview.structure, t), pre: true },
    { labelKey: "approvalRequest.illustrate", value: readableCapabilities(preview.detail, t), pre: true },
    { labelKey: "approvalRequest.resourceScope", value: constraints.resources.join("、"), pre: false },
    { labelKey: "approvalRequest.dataDomainLabel", value: constraints.domain_allow.join("、"), pre: false },
  ];
  return rows.filter((row) => row.value !== "");
}
