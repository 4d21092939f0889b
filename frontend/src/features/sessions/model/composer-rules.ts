// Pure rules of the composer: commands on offer, mentions, approval answers typed as text, file
// references, upload formats and limits, attachment processing states and sizes.
import { sessionIdSchema, type SessionId } from "@orvane/business/validation/ids";
import type { ApprovalRequest } from "../channel-protocol";
import { isRealSessionId, type SessionRecord } from "./session-record";

export const COMMANDS = ["/delete", "/clear-history", "/refresh_messages", "/compress"] as const;
export type Command = (typeof COMMANDS)[number];

export const COMMAND_DESCRIPTION_KEYS: Record<Command, string> = {
  "/delete": "sessions.commands.deleteDescription",
  "/clear-history": "sessions.commands.clearHistoryDescription",
  "/refresh_messages": "sessions.commands.refreshMessagesDescription",
  "/compress": "sessions.commands.compressDescription",
};

export const MAX_ATTACHMENTS = 4;
export const UPLOAD_CONCURRENCY = 3;
export const SUBMIT_DEBOUNCE_MS = 650;
export const PASTE_AS_FILE_BYTES = 8192;

/** The commands offered for a session, in table order. */
export function offeredCommands(session: SessionRecord | undefined, compressing: boolean): Command[] {
  return COMMANDS.filter((command) => {
    if (command === "/delete") return session?.can_delete === true;
    if (command === "/clear-history") return session?.session_type !== "sub";
    if (command === "/compress") return !compressing;
    return true;
  });
}

/** Commands listed for a draft starting with "/" (all of them for "/" alone). */
export function commandSuggestions(draft: string, offered: readonly Command[]): Command[] {
  const text = draft.trimStart().toLowerCase();
  if (!text.startsWith("/")) return [];
  return offered.filter((command) => command.startsWith(text));
}

/** Whether the draft is exactly a command that is not offered. */
export function isDisabledCommand(draft: string, offered: readonly Command[]): boolean {
  const text = draft.trim().toLowerCase();
  return (COMMANDS as readonly string[]).includes(text) && !offered.includes(text as Command);
}

const MENTION = /^\s*@\{session:([^}]*)\}/i;

/** A draft addressed to another session: its (real) id and the rest of the text. */
export function parseMention(draft: string): { sessionId: SessionId; content: string } | null {
  const match = MENTION.exec(draft);
  if (!match) return null;
  const sessionId = match[1].trim().toLowerCase();
  if (!isRealSessionId(sessionId)) return null;
  return { sessionId: sessionIdSchema.parse(sessionId), content: draft.slice(match[0].length).trim() };
}

const APPROVAL_REF = /^@\{approval:[0-9a-f]+\}$/i;
const APPROVE_WORDS = ["同意", "approve", "agree"];
const REJECT_WORDS = ["不同意", "reject", "disagree"];

/** The decision a typed answer gives to the open approval request, or null when it is no answer. */
export function typedApprovalDecision(content: string, request: ApprovalRequest): "approve" | "reject" | null {
  const line =
    content
      .split("\n")
      .find((l) => l.trim() !== "")
      ?.trim() ?? "";
  let answer = line;
  const ref = request.approval_ref.trim();
  if (APPROVAL_REF.test(ref)) {
    if (!line.toLowerCase().startsWith(ref.toLowerCase())) return null;
    answer = line.slice(ref.length).trim();
  }
  const word = answer.toLowerCase();
  if (REJECT_WORDS.includes(word)) return "reject";
  if (APPROVE_WORDS.includes(word)) return "approve";
  return null;
}

/** The text that answers an approval: its reference (lower-cased) and the word in the console's language. */
export function approvalAnswerText(request: ApprovalRequest, decision: "approve" | "reject", english: boolean): string {
  const word = english ? decision : decision === "approve" ? "同意" : "不同意";
  const ref = request.approval_ref.trim();
  return APPROVAL_REF.test(ref) ? `${ref.toLowerCase()} ${word}` : word;
}

export function startsWithApprovalRef(content: string): boolean {
  const line =
    content
      .split("\n")
      .find((l) => l.trim() !== "")
      ?.trim() ?? "";
  return line.toLowerCase().startsWith("@{approval:");
}

const FILE_REF = /#\{file:[0-9a-f]+\}/gi;
const LINKED_FILE_REF = /\[(?:\\.|[^\]\\])*\]\(\s*#\{file:[0-9a-f]+\}\s*\)/gi;

/** The distinct file references of a draft (case-insensitive), as written first. */
export function fileReferences(draft: string): string[] {
  const seen = new Map<string, string>();
  for (const match of draft.matchAll(FILE_REF)) {
    const key = match[0].toLowerCase();
    if (!seen.has(key)) seen.set(key, match[0]);
  }
  return [...seen.values()];
}

export function fileIdOfReference(reference: string): string {
  return reference.slice("#{file:".length, -1).toLowerCase();
}

/** The draft without references (and links around them), blanks tidied. */
export function stripFileReferences(draft: string): string {
  return draft
    .replace(LINKED_FILE_REF, "")
    .replace(FILE_REF, "")
    .replace(/[ \t]+/g, " ")
    .replace(/[ \t]*\n[ \t]*/g, "\n")
    .trim();
}

/** "[name](#{file:id})" with backslash, "[" and "]" in the name escaped. */
export function copyableFileReference(name: string, fileId: string): string {
  return `[${name.replace(/[\\[\]]/g, (c) => `\\${c}`)}](#{file:${fileId}})`;
}

export interface UploadCapability {
  kind: string;
  extensions: string[];
  media_types: string[];
  max_source_bytes: number;
}

export type FileCheck =
  | { ok: true; capability: UploadCapability }
  | {
      ok: false;
      key: "sessions.attachments.unsupportedFormat" | "sessions.attachments.sizeLimitExceeded";
      params: Record<string, string>;
    };

const extensionOf = (name: string) => {
  const dot = name.lastIndexOf(".");
  return dot < 0 || dot === name.length - 1 ? "" : name.slice(dot).toLowerCase();
};

/** Whether a local file may be uploaded, by its extension, media type and size. */
export function checkLocalFile(
  file: { name: string; type: string; size: number },
  capabilities: readonly UploadCapability[],
): FileCheck {
  const ext = extensionOf(file.name);
  const type = file.type.split(";")[0].trim().toLowerCase();
  const meaningfulType = type !== "" && type !== "application/octet-stream";
  const byExt = ext ? capabilities.find((c) => c.extensions.map((e) => e.toLowerCase()).includes(ext)) : undefined;
  const byType = meaningfulType
    ? capabilities.find((c) => c.media_types.map((m) => m.toLowerCase()).includes(type))
    : undefined;
  const label = capabilities.flatMap((c) => c.extensions.map((e) => e.toUpperCase())).join(", ");
  const refused = { ok: false as const, key: "sessions.attachments.unsupportedFormat" as const, params: { label } };
  if (ext && !byExt) return refused;
  if (byExt && byType && byExt !== byType) return refused;
  if (meaningfulType && !byType && byExt?.kind !== "text") return refused;
  const capability = byExt ?? byType;
  if (!capability) return refused;
  if (file.size > capability.max_source_bytes) {
    return {
      ok: false,
      key: "sessions.attachments.sizeLimitExceeded",
      params: { size: formatFileSize(capability.max_source_bytes) },
    };
  }
  return { ok: true, capability };
}

/** 1023 B, 9.8 KB, 10 KB, 1.5 MB, 12 MB: one decimal below 10 units, none from 10 up. */
export function formatFileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  const [value, unit] = bytes < 1024 * 1024 ? [bytes / 1024, "KB"] : [bytes / (1024 * 1024), "MB"];
  return `${value < 10 ? (Math.round(value * 10) / 10).toString() : Math.round(value).toString()} ${unit}`;
}

export type ProcessingStatus = "pending" | "processing" | "partial" | "done" | "failed" | "too_large";
export const BLOCKING_STATUSES: ReadonlySet<ProcessingStatus> = new Set([
  "pending",
  "processing",
  "failed",
  "too_large",
]);

export const PROCESSING_LABEL_KEYS: Record<ProcessingStatus, string> = {
  pending: "sessions.attachments.statusPending",
  processing: "sessions.attachments.statusProcessing",
  partial: "sessions.attachments.statusPartial",
  done: "sessions.attachments.statusDone",
  failed: "sessions.attachments.statusFailed",
  too_large: "sessions.attachments.statusTooLarge",
};

const SMALL_TEXT_TYPE = /^(text\/|application\/(json|xml)$)/;

/** Whether the server processes the attachment before it may be sent. */
export function needsServerProcessing(attachment: {
  fileId?: string;
  error?: string;
  kind: string;
  mediaType: string;
  size: number;
}): boolean {
  if (!attachment.fileId || attachment.error || attachment.kind === "image") return false;
  const type = attachment.mediaType.toLowerCase();
  const smallText =
    SMALL_TEXT_TYPE.test(type) &&
    !["text/html", "text/csv", "text/tab-separated-values"].includes(type) &&
    attachment.size <= PASTE_AS_FILE_BYTES;
  return !smallText;
}
