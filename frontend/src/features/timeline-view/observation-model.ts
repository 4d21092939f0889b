// What an observation card shows: its title, status, rows, details, error and
// summary, read from the observation and the tool's input. Values of unknown
// shapes are shown as text; nothing in them is interpreted.
import type { ObservationRecord, ToolMessageNode, Translate } from "@/features/sessions";

type Json = Record<string, unknown>;

export function parseJsonObject(text: string): Json | null {
  if (!text.trim().startsWith("{")) return null;
  try {
    const value: unknown = JSON.parse(text);
    return value !== null && typeof value === "object" && !Array.isArray(value) ? (value as Json) : null;
  } catch {
    return null;
  }
}

/** A value as row text: strings as they are, numbers and flags written out, anything else as JSON. */
export function valueText(value: unknown): string {
  if (value === null || value === undefined) return "";
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean" || typeof value === "bigint") return String(value);
  try {
    return JSON.stringify(value) ?? "";
  } catch {
    return "";
  }
}

const CAPABILITY_TOOL_MARKERS = ["skills_find", "skills_load", "tools_find", "tools_select", "tools_unselect"];

export function observationTitle(observation: ObservationRecord, toolName: string, t: Translate): string {
  switch (observation.observation_kind) {
    case "shell":
      return t("timelineView.kind.cli");
    case "test":
      return t("observation.test");
    case "file_read":
      return t("observation.fileRead");
    case "file_write":
      return t("observation.fileWrite");
    case "search_fetch":
      return t("observation.searchFetch");
    case "rag":
      return CAPABILITY_TOOL_MARKERS.some((marker) => toolName.includes(marker))
        ? t("observation.capabilityDiscovery")
        : t("timelineView.kind.rag");
    case "capability_discovery":
      return t("observation.capabilityDiscovery");
    case "mcp_generic":
      return t("timelineView.kind.mcp");
    case "connector_generic":
      return t("timelineView.kind.connector");
    case "browser_diagnostic":
      return t("observation.browserDiagnostic");
    case "sub_session_report":
      return t("observation.subSessionReport");
    default:
      return t("observation.toolObservation");
  }
}

const STATUS_KEYS: Record<string, string> = {
  blocked: "observation.blocked",
  failed: "observation.failed",
  partial: "observation.partial",
  running: "observation.running",
  success: "observation.success",
  waiting: "observation.waiting",
};

export function observationStatusLabel(status: string, t: Translate): string {
  if (status === "") return t("observation.statusUnknown");
  const key = STATUS_KEYS[status];
  return key ? t(key) : status;
}

export type ObservationTone = "error" | "warning" | "neutral";

export function observationTone(status: string): ObservationTone {
  if (status === "failed" || status === "blocked") return "error";
  if (status === "waiting" || status === "running") return "warning";
  return "neutral";
}

export interface ObservationRow {
  /** Translation key of the row's label. */
  labelKey: string;
  value: string;
}

function pick(sources: (Json | null)[], keys: string[]): string {
  for (const key of keys) {
    for (const source of sources) {
      const text = valueText(source?.[key]);
      if (text !== "") return text;
    }
  }
  return "";
}

function modeText(payload: Json, input: Json | null): string {
  const parts: string[] = [];
  const op = valueText(payload.op) || valueText(input?.op);
  if (op) parts.push(`op:${op}`);
  for (const flag of ["append", "overwrite", "allow_shrink"]) {
    if (payload[flag] === true || input?.[flag] === true) parts.push(flag);
  }
  return parts.join(", ");
}

export function observationRows(observation: ObservationRecord, inputPreview: string): ObservationRow[] {
  const payload = observation.ui_payload;
  const input = parseJsonObject(inputPreview);
  const both = [payload, input];
  const rows: ObservationRow[] = [];
  const add = (labelKey: string, value: string) => {
    if (value.trim() !== "") rows.push({ labelKey, value });
  };
  switch (observation.observation_kind) {
    case "shell":
    case "test":
      add("timelineView.rows.command", pick([input, payload], ["command"]));
      add("timelineView.rows.workingDir", pick(both, ["working_dir", "cwd"]));
      add("timelineView.rows.exitCode", pick(both, ["exit_code"]));
      add("timelineView.rows.stdout", pick(both, ["stdout"]));
      add("timelineView.rows.stderr", pick(both, ["stderr"]));
      break;
    case "file_read":
    case "file_write":
      add("timelineView.rows.path", pick(both, ["path"]));
      add("timelineView.rows.bytes", pick(both, ["file_bytes"]) || pick(both, ["written_bytes"]));
      add("timelineView.rows.mode", modeText(payload, input));
      break;
    case "search_fetch":
    case "rag":
      add("timelineView.rows.url", pick(both, ["url"]));
      add("timelineView.rows.path", pick([payload], ["body_path"]) || pick([input], ["path"]));
      add("timelineView.rows.status", pick(both, ["status_code"]) || pick(both, ["http_status_ok"]));
      add("timelineView.rows.content", pick(both, ["content_type"]));
      break;
    case "mcp_generic":
    case "connector_generic":
      add(
        "timelineView.rows.resource",
        pick([input], ["resource"]) || pick([input], ["url"]) || pick([input], ["path"]),
      );
      break;
  }
  return rows;
}

export interface ObservationDetails {
  evidence: string[];
  citations: string[];
}

const DETAIL_LIMIT = 3;

export function observationDetails(observation: ObservationRecord): ObservationDetails {
  const evidence = observation.evidence
    .map((entry) => entry.summary || entry.source)
    .filter((text) => text.trim() !== "")
    .slice(0, DETAIL_LIMIT);
  const citations = observation.citation
    .map((entry) => entry.label || entry.uri || entry.snippet)
    .filter((text) => text.trim() !== "")
    .slice(0, DETAIL_LIMIT);
  return { evidence, citations };
}

export interface ObservationErrorBox {
  message: string;
  code: string;
  /** The detail, unless the message already says it. */
  detail: string;
  retryable: boolean;
  systemFailure: boolean;
}

export function observationError(observation: ObservationRecord, t: Translate): ObservationErrorBox | null {
  const error = observation.error;
  if (!error || (!error.message && !error.detail && !error.code)) return null;
  const message = error.message || t("sessions.tool.statusExecutionFailed");
  return {
    message,
    code: error.code,
    detail: error.detail && !message.includes(error.detail) ? error.detail : "",
    retryable: error.retryable,
    systemFailure: error.system_failure,
  };
}

/** The summary line: shown only when there is no error. */
export function observationSummary(observation: ObservationRecord, outputPreview: string): string {
  return observation.summary || observation.replay_text || outputPreview;
}

const WRITE_OPS = new Set(["create", "replace", "append"]);

/** The write mode of a file-writing tool call, or "" when none is recognisable. */
export function toolWriteMode(node: Pick<ToolMessageNode, "inputPreview" | "observation">): string {
  const payload = node.observation?.ui_payload ?? {};
  const input = parseJsonObject(node.inputPreview);
  const payloadOp = typeof payload.op === "string" ? payload.op : "";
  const inputOp = typeof input?.op === "string" ? input.op : "";
  const isWrite =
    node.observation?.observation_kind === "file_write" ||
    WRITE_OPS.has(payloadOp) ||
    (WRITE_OPS.has(inputOp) && (typeof input?.path === "string" || typeof input?.target_path === "string"));
  if (!isWrite) return "";
  if (WRITE_OPS.has(payloadOp)) return payloadOp;
  if (WRITE_OPS.has(inputOp)) return inputOp;
  for (const source of [input, payload]) {
    if (source && typeof source.append === "boolean") return source.append ? "append" : "replace";
  }
  return "";
}
