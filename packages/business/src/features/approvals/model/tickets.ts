// How an approval ticket is shown: its tool label, summary, session reference and badge tones.
import type { ApprovalTicket } from "../api/approval-records";

/** The generic intent the server writes for any controlled tool; the preview says more. */
export const GENERIC_INTENT_PREFIX = "需要执行受控工具:";

export const ticketToolLabel = (ticket: ApprovalTicket): string => ticket.tool_id.trim() || ticket.intent.trim();

/** The intent unless it is the server's generic one; else the first non-blank preview field, then the intent. */
export function ticketSummary(ticket: ApprovalTicket): string {
  const intent = ticket.intent.trim();
  if (intent && !intent.startsWith(GENERIC_INTENT_PREFIX)) return intent;
  const p = ticket.preview;
  for (const value of [p.detail, p.command, p.structure, p.subject, p.body_summary, p.recipient, ticket.intent]) {
    if (value.trim()) return value.trim();
  }
  return "";
}

/** "@{session:<id>}" for a hexadecimal id, else the id itself. */
export const sessionReference = (id: string): string => (/^[0-9a-fA-F]+$/.test(id) ? `@{session:${id}}` : id);

export type Tone = "success" | "warning" | "error" | "neutral";

export function statusBadge(status: string): { key: string | null; text: string; tone: Tone } {
  switch (status) {
    case "approved":
      return { key: "approval.approved", text: "", tone: "success" };
    case "rejected":
      return { key: "approval.rejected", text: "", tone: "error" };
    case "pending":
      return { key: "approval.pending", text: "", tone: "warning" };
    default:
      return status
        ? { key: null, text: status, tone: "neutral" }
        : { key: "common.unknown", text: "", tone: "neutral" };
  }
}

export function riskBadge(risk: string): { key: string | null; text: string; tone: Tone } {
  switch (risk) {
    case "low":
      return { key: "approval.lowRisk", text: "", tone: "success" };
    case "medium":
      return { key: "approval.mediumRisk", text: "", tone: "warning" };
    case "high":
    case "critical":
      return { key: "approval.highRisk", text: "", tone: "error" };
    default:
      return risk
        ? { key: null, text: risk, tone: "neutral" }
        : { key: "approval.riskUnspecified", text: "", tone: "neutral" };
  }
}
