// The authentication dialog's pure decisions: which flows it runs, the flow it starts with, the
// form's fields, ids and checks, and the status word and message line it shows.
import type { AuthFlow, AuthFlowField, Connector } from "../api/connection-records";
import { allowsMultiple } from "./channel-model";

export type FlowKind = "qr" | "form" | "unsupported";

/** A text to show: a translation key with its values, or a text as it came (a server message). */
export type ShownText = { key: string; values?: Record<string, string | ShownText> } | { raw: string };

/** The text in the current language; values that are texts themselves are translated first. */
export function resolveText(t: (key: string, values?: Record<string, string>) => string, text: ShownText): string {
  if ("raw" in text) return text.raw;
  const values: Record<string, string> = {};
  for (const [name, value] of Object.entries(text.values ?? {}))
    values[name] = typeof value === "string" ? value : resolveText(t, value);
  return t(text.key, values);
}

export function flowKind(flow: AuthFlow | undefined): FlowKind {
  const type = (flow?.type ?? "").trim().toLowerCase();
  if (type === "qr_login" || type === "qr") return "qr";
  if (type === "form") return "form";
  return "unsupported";
}

export const supportedFlows = (connector: Connector): AuthFlow[] =>
  (connector.connector_card?.auth_flows ?? []).filter((flow) => flowKind(flow) !== "unsupported");

export function defaultFlow(connector: Connector): AuthFlow | undefined {
  const flows = connector.connector_card?.auth_flows ?? [];
  if (flows.length === 0) return undefined;
  const wanted = connector.connector_card?.ui.login_flow?.flow_id.trim() ?? "";
  if (wanted !== "") {
    const found = flows.find((flow) => flow.id === wanted);
    if (found) return found;
  }
  return supportedFlows(connector)[0] ?? flows[0];
}

/** The supported flow the user picked, else the default flow. */
export function selectedFlow(connector: Connector, pickedId: string): AuthFlow | undefined {
  return supportedFlows(connector).find((flow) => pickedId !== "" && flow.id === pickedId) ?? defaultFlow(connector);
}

export const needsResource = (connector: Connector) => allowsMultiple(connector);

export const isSupportedField = (field: AuthFlowField) =>
  field.name.trim() !== "" && (field.input_type === "text" || field.input_type === "password");

export const isMaskedField = (field: AuthFlowField) => field.input_type === "password" || field.secret;

/** "connector-auth-" and the name with every character outside letters, digits, _ and - made "-". */
export function fieldInputId(field: AuthFlowField, index: number): string {
  const name = field.name.trim() === "" ? String(index + 1) : field.name.replace(/[^A-Za-z0-9_-]/g, "-");
  return `connector-auth-${name}`;
}

export function fieldLabel(field: AuthFlowField, index: number): ShownText {
  if (field.label) return { raw: field.label };
  if (field.name) return { raw: field.name };
  return { key: "connections.authFormFieldFallback", values: { index: String(index + 1) } };
}

export function initialValues(flow: AuthFlow | undefined): Record<string, string> {
  const values: Record<string, string> = {};
  for (const field of flow?.fields ?? []) if (isSupportedField(field)) values[field.name] = field.default_value;
  return values;
}

/** The first problem that stops a form submit, or null. */
export function formSubmitError(
  flow: AuthFlow | undefined,
  values: Record<string, string>,
  resource: { needed: boolean; chosen: string },
): ShownText | null {
  if (resource.needed && resource.chosen === "")
    return { key: "connections.authFormRequired", values: { field: { key: "connections.authResourceLabel" } } };
  const fields = flow?.fields ?? [];
  if (fields.some((field) => !isSupportedField(field))) return { key: "connections.authFormUnsupportedField" };
  const missing = fields.findIndex((field) => field.required && (values[field.name] ?? "").trim() === "");
  if (missing >= 0) {
    return { key: "connections.authFormRequired", values: { field: fieldLabel(fields[missing], missing) } };
  }
  return null;
}

/** The start input: every named, supported field's value. */
export function formInput(flow: AuthFlow | undefined, values: Record<string, string>): Record<string, string> {
  const input: Record<string, string> = {};
  for (const field of flow?.fields ?? []) if (isSupportedField(field)) input[field.name] = values[field.name] ?? "";
  return input;
}

const QR_WORDS: Record<string, string> = {
  authenticated: "connections.authPollingAuthenticated",
  unauthenticated: "connections.authUnauthenticated",
  scanned: "connections.authPollingScanned",
  expired: "connections.authPollingExpired",
  failed: "connections.authPollingFailed",
  qr_refresh_required: "connections.authPollingRefreshRequired",
};
const FORM_WORDS: Record<string, string> = {
  authenticated: "connections.authPollingAuthenticated",
  expired: "connections.authFormExpired",
  failed: "connections.authPollingFailed",
};

/** The status word's key: the shown status mapped for the flow's kind. */
export function statusWordKey(kind: FlowKind, status: string, submitted: boolean): string {
  if (kind === "form") {
    return FORM_WORDS[status] ?? (submitted ? "connections.authFormProcessing" : "connections.authFormReady");
  }
  return QR_WORDS[status] ?? "connections.authPollingPending";
}
