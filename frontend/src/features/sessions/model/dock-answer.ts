// The agent's questions (pending requests): how a panel is laid out, when it may be confirmed, and
// how the user's choices become the text the agent receives.
import type { PendingRequest } from "../channel-protocol";

export type PendingField = PendingRequest["fields"][number];
export type PendingOption = PendingRequest["options"][number];

/** Answer values by key: the choice, every filled field, the note. */
export type AnswerValues = Record<string, string>;

export const TOOL_IDS_KEY = "selected_tool_ids";
export const SKILL_IDS_KEY = "selected_skill_ids";
const CAPABILITY_KEYS = new Set([TOOL_IDS_KEY, SKILL_IDS_KEY]);

const payloadString = (request: PendingRequest, key: string): string => {
  const value = request.payload[key];
  return typeof value === "string" ? value : "";
};

/** The key the choice of a select or multiselect is answered under. */
export function selectionKey(request: PendingRequest): string {
  return payloadString(request, "selection_key") || "value";
}

export function noteKey(request: PendingRequest): string {
  return payloadString(request, "note_key");
}

export function payloadText(request: PendingRequest, key: string): string {
  return payloadString(request, key);
}

/** The note text area is shown when a note key is set and no field answers under that key. */
export function showsNote(request: PendingRequest): boolean {
  const key = noteKey(request);
  return key !== "" && !request.fields.some((field) => field.key === key);
}

/** Sub-session creation asks for its details in a panel of its own. */
export function isSubSessionRequest(request: PendingRequest): boolean {
  const action = payloadString(request, "action");
  return (
    (action === "create_sub_session" || action === "suggest_create_sub_session") &&
    payloadString(request, "stage") === "fill_details"
  );
}

/** A select offers buttons for 1 to 3 short options, a drop-down otherwise. */
export function selectLayout(options: readonly PendingOption[]): "buttons" | "dropdown" {
  if (options.length < 1 || options.length > 3) return "dropdown";
  const short = options.every(
    (option) => (option.label || option.value).length <= 24 && option.description.length <= 80,
  );
  return short ? "buttons" : "dropdown";
}

/** The initial choice: the payload's value under the selection key, else the first option (select) or none. */
export function initialChoice(request: PendingRequest): string {
  const given = payloadString(request, selectionKey(request));
  if (request.kind === "multiselect") return given;
  if (request.kind === "select") return given || request.options[0]?.value || "";
  return given;
}

const FILE_FIELD_WORDS = ["文件路径", "附件路径", ".pdf", ".docx", ".xlsx", "file path", "attachment path"];

/** How a field takes its value in the panel. */
export function fieldInput(field: PendingField): "files" | "file" | "textarea" | "select" | "text" {
  if (field.type === "files") return "files";
  if (field.type === "file") return "file";
  if (field.type === "text" || field.type === "textarea") {
    const words = [field.key, field.label, field.description, field.placeholder, field.value].join(" ").toLowerCase();
    if (FILE_FIELD_WORDS.some((word) => words.includes(word))) return "file";
    return field.type;
  }
  return "select";
}

/** The fields a panel shows: a sub-session panel lists tools and skills apart. */
export function formFields(request: PendingRequest): PendingField[] {
  return isSubSessionRequest(request)
    ? request.fields.filter((field) => !CAPABILITY_KEYS.has(field.key))
    : request.fields;
}

/** A file as a file field holds it (JSON text). */
export interface FieldFile {
  file_id: string;
  filename: string;
  media_type: string;
  size: number;
}

function parseFiles(text: string): FieldFile[] {
  try {
    const data: unknown = JSON.parse(text);
    const list = Array.isArray(data) ? data : [data];
    return list.filter(
      (item): item is FieldFile =>
        !!item &&
        typeof item === "object" &&
        typeof (item as FieldFile).file_id === "string" &&
        !!(item as FieldFile).file_id,
    );
  } catch {
    return [];
  }
}

export const filesOfFieldValue = (text: string): FieldFile[] => (text.trim() ? parseFiles(text) : []);

export function fieldFilled(field: PendingField, value: string): boolean {
  switch (fieldInput(field)) {
    case "files":
    case "file":
      return filesOfFieldValue(value).length > 0;
    default:
      return value.trim() !== "";
  }
}

export interface PanelState {
  choice: string;
  fieldValues: Record<string, string>;
  note: string;
  /** sub-session panels: the chosen ids per capability field */
  capabilityIds?: Partial<Record<typeof TOOL_IDS_KEY | typeof SKILL_IDS_KEY, string[]>>;
}

/** The panel's starting values for a request. */
export function initialPanelState(request: PendingRequest): PanelState {
  const fieldValues: Record<string, string> = {};
  for (const field of request.fields) {
    const input = fieldInput(field);
    fieldValues[field.key] = field.value || (input === "files" ? "[]" : "");
  }
  const state: PanelState = {
    choice: initialChoice(request),
    fieldValues,
    note: payloadString(request, "note_initial_value"),
  };
  if (isSubSessionRequest(request)) {
    const draft = request.payload.draft;
    const read = (key: string): string[] => {
      const list = draft && typeof draft === "object" ? (draft as Record<string, unknown>)[key] : undefined;
      return Array.isArray(list) ? list.filter((id): id is string => typeof id === "string" && id !== "") : [];
    };
    state.capabilityIds = {};
    for (const key of [TOOL_IDS_KEY, SKILL_IDS_KEY] as const)
      if (request.fields.some((field) => field.key === key)) state.capabilityIds[key] = read(key);
  }
  return state;
}

/** Whether the request asks for a choice among options. */
const choosing = (request: PendingRequest) =>
  (request.kind === "select" || request.kind === "multiselect") && request.options.length > 0;

/** The answer values, or null when everything is empty. A "files" field holding "[]" counts as empty. */
export function answerValues(request: PendingRequest, state: PanelState): AnswerValues | null {
  const values: AnswerValues = {};
  if (choosing(request) && state.choice) values[selectionKey(request)] = state.choice;
  for (const field of formFields(request)) {
    const value = state.fieldValues[field.key] ?? "";
    if (fieldInput(field) === "files" ? filesOfFieldValue(value).length > 0 : value !== "") values[field.key] = value;
  }
  for (const [key, ids] of Object.entries(state.capabilityIds ?? {})) values[key] = JSON.stringify(ids);
  if (showsNote(request) && state.note.trim()) values[noteKey(request)] = state.note;
  return Object.keys(values).length > 0 ? values : null;
}

/** Whether Confirm may be pressed (besides answering being allowed and nothing in flight). */
export function canConfirm(request: PendingRequest, state: PanelState): boolean {
  if (choosing(request) && !state.choice) return false;
  return formFields(request)
    .filter((field) => field.required)
    .every((field) =>
      isSubSessionRequest(request)
        ? (state.fieldValues[field.key] ?? "").trim() !== ""
        : fieldFilled(field, state.fieldValues[field.key] ?? ""),
    );
}

/** The key of Confirm's text when the agent gave none. */
export function confirmLabelKey(request: PendingRequest): string {
  if (isSubSessionRequest(request)) return "pending.createSub.continue";
  switch (request.kind) {
    case "supplement":
      return "pending.request.submitSupplement";
    case "form":
      return "pending.request.continue";
    case "select":
      return "pending.request.nextStep";
    case "multiselect":
      return "pending.request.submitSelection";
    default:
      return "common.confirm";
  }
}

const CANCEL_TEXT = "取消";
const CONTINUE_TEXT = "继续";

/** The text a cancel sends. */
export function cancelAnswerText(request: PendingRequest): string {
  return request.cancel_label || CANCEL_TEXT;
}

/** The text a confirm sends, built from the answer values. */
export function confirmAnswerText(request: PendingRequest, values: AnswerValues | null): string {
  const confirmText = request.confirm_label || CONTINUE_TEXT;
  const labelOf = (key: string) => {
    const field = request.fields.find((f) => f.key === key);
    return field?.label || key;
  };
  const entries = Object.entries(values ?? {})
    .filter(([, value]) => value.trim() !== "")
    .map(([key, value]) => ({ label: labelOf(key), value }));
  if (entries.length > 0 && (request.fields.length > 1 || entries.length > 1)) {
    return [confirmText, ...entries.map((entry) => `${entry.label}：\n${entry.value}`)].join("\n\n");
  }
  if (entries.length === 1 && request.kind !== "approval" && request.kind !== "confirm" && request.fields.length <= 1) {
    return entries[0].value;
  }
  if (entries.length > 0) {
    const lines = entries.map((entry) => `${entry.label}：${entry.value}`);
    return (request.kind === "approval" || request.kind === "confirm" ? [confirmText, ...lines] : lines).join("\n");
  }
  return confirmText;
}

/** Options of a searchable select that contain the filter text in label or description. */
export function filterOptions(options: readonly PendingOption[], filter: string): PendingOption[] {
  const needle = filter.trim().toLowerCase();
  if (!needle) return [...options];
  return options.filter(
    (option) => option.label.toLowerCase().includes(needle) || option.description.toLowerCase().includes(needle),
  );
}
