// The questions and approval requests the scripted agent can ask on demand (control interface
// "sessions/request"): one of every kind the console answers, each as the frame the agent sends.
import { randomBytes } from "node:crypto";

export type RequestKind =
  | "approval"
  | "confirm"
  | "select"
  | "select_many_options"
  | "multiselect"
  | "supplement"
  | "form"
  | "sub_session"
  | "pending_approval";

export const REQUEST_KINDS: readonly RequestKind[] = [
  "approval",
  "confirm",
  "select",
  "select_many_options",
  "multiselect",
  "supplement",
  "form",
  "sub_session",
  "pending_approval",
];

export interface RequestFrame {
  waitKind: "approval" | "pending";
  type: "approval.request" | "pending.request";
  payload: Record<string, unknown>;
  /** for approvals: the reference an answer must carry when it carries one */
  approvalRef?: string;
}

const option = (value: string, label: string, description = "") => ({ label, value, description });

/** A pending request of the agent, wrapped as the channel sends it. */
function pending(sessionId: string, request: Record<string, unknown>): RequestFrame {
  return {
    waitKind: "pending",
    type: "pending.request",
    payload: { session_id: sessionId, request: { session_id: sessionId, summary: "", detail: "", options: [], fields: [], payload: {}, ...request } },
  };
}

export function requestFrame(kind: RequestKind, sessionId: string): RequestFrame {
  switch (kind) {
    case "approval": {
      const approvalId = randomBytes(6).toString("hex");
      const approvalRef = `@{approval:${approvalId.toUpperCase()}}`;
      return {
        waitKind: "approval",
        type: "approval.request",
        approvalRef,
        payload: {
          approval_id: approvalId,
          approval_ref: approvalRef,
          constraints: { domain_allow: ["api.example.com", "cdn.example.com"], resources: ["workspace/reports"], time_limit_sec: 300 },
          intent: "Send the weekly report and update selected_tool_ids",
          preview: {
            body_summary: "Weekly figures and the open items.",
            command: "",
            detail: "Mails the report, then adds the mail tool to selected_tool_ids.",
            recipient: "team@example.com",
            structure: "",
            subject: "Weekly report",
            working_dir: "",
          },
          requestor_session_id: sessionId,
          risk: "medium",
          session_id: sessionId,
          task_id: "",
          tool: "send_mail",
        },
      };
    }
    case "confirm":
      return pending(sessionId, {
        kind: "confirm",
        summary: "Publish the release notes?",
        detail: "They go to the shared folder.\nEveryone in the team can read them.",
        confirm_label: "Publish",
        fields: [{ key: "comment", label: "Comment", type: "text", placeholder: "Optional note" }],
      });
    case "select":
      return pending(sessionId, {
        kind: "select",
        summary: "Which format should the report use?",
        detail: "Pick one; the report is written after your answer.",
        options: [option("markdown", "Markdown", "A .md file in the workspace"), option("text", "Plain text")],
        payload: { selection_key: "format", format: "markdown" },
      });
    case "select_many_options":
      return pending(sessionId, {
        kind: "select",
        summary: "Which region should the figures cover?",
        options: [option("eu", "Europe"), option("na", "North America"), option("apac", "Asia Pacific"), option("latam", "Latin America")],
      });
    case "multiselect":
      return pending(sessionId, {
        kind: "multiselect",
        summary: "Which sections should the report include?",
        options: [option("summary", "Summary", "One paragraph"), option("figures", "Figures", "Tables and charts"), option("risks", "Risks")],
        payload: { selection_key: "sections", note_key: "note", note_label: "Anything else?", note_placeholder: "Optional" },
      });
    case "supplement":
      return pending(sessionId, {
        kind: "supplement",
        summary: "Some details are missing",
        detail: "Tell me the audience of the report.",
        fields: [{ key: "audience", label: "Audience", type: "textarea", required: true }],
      });
    case "form":
      return pending(sessionId, {
        kind: "form",
        summary: "Details for the report",
        fields: [
          { key: "title", label: "Title", type: "text", required: true, placeholder: "Report title" },
          { key: "notes", label: "Notes", type: "textarea" },
          {
            key: "owner",
            label: "Owner",
            type: "select",
            searchable: true,
            options: [option("ana", "Ana", "Finance"), option("bo", "Bo", "Sales"), option("chen", "Chen", "Finance")],
          },
          { key: "source", label: "Source file path", type: "text", description: "A .pdf or .docx to start from" },
          { key: "extras", label: "Extra files", type: "files" },
        ],
      });
    case "sub_session":
      return pending(sessionId, {
        kind: "form",
        summary: "",
        detail: "The researcher works on the market figures.",
        fields: [
          { key: "name", label: "Name", type: "text", required: true, value: "Market research" },
          {
            key: "expert",
            label: "Expert",
            type: "select",
            searchable: true,
            options: [option("analyst", "Analyst", "Numbers and charts"), option("writer", "Writer", "Reports")],
          },
          { key: "selected_tool_ids", label: "", type: "select", options: [option("web_search", "Web search"), option("read_file", "Read file")] },
          { key: "selected_skill_ids", label: "", type: "select", options: [option("charts", "Charts")] },
        ],
        payload: {
          action: "create_sub_session",
          stage: "fill_details",
          draft: { selected_tool_ids: ["web_search"], selected_skill_ids: [] },
        },
      });
    case "pending_approval":
      return pending(sessionId, { kind: "approval", summary: "An approval shown only as the approval card" });
  }
}

/** Whether a chat message answers this approval: with a reference it must be this one (any case). */
export function approvalReferenceMatches(frame: Pick<RequestFrame, "payload" | "approvalRef">, text: string): boolean {
  const written = /^\s*@\{approval:([0-9a-f]+)\}/i.exec(text);
  if (!written) return true;
  const expected = /^@\{approval:([0-9a-f]+)\}$/i.exec(frame.approvalRef ?? String(frame.payload.approval_ref ?? ""));
  return !!expected && expected[1].toLowerCase() === written[1].toLowerCase();
}
