// What happens to a draft when the user sends it: a navigation, an approval answer, a command,
// queued guidance or a plain message, and what is sent where. The composer calls `submitDraft`
// with the draft and gets back whether to empty itself.
import type { MessageId, SessionId } from "@orvane/business/validation/ids";
import type { ApprovalRequest } from "../channel-protocol";
import { localUserNode } from "../session-timeline-mapper";
import { readSessionMessage } from "../session-message";
import type { Translate } from "../timeline-node";
import type { SessionRuntimeStore } from "../workspace-store";
import {
  approvalAnswerText,
  BLOCKING_STATUSES,
  fileIdOfReference,
  fileReferences,
  MAX_ATTACHMENTS,
  parseMention,
  startsWithApprovalRef,
  stripFileReferences,
  SUBMIT_DEBOUNCE_MS,
  typedApprovalDecision,
  type ProcessingStatus,
} from "./composer-rules";
import { isRunningStatus, normaliseRuntimeStatus } from "./runtime-status";
import type { SessionRecord } from "./session-record";
import type { WorkspaceController } from "./workspace-controller";

export interface ComposerAttachment {
  id: string;
  fileId?: string;
  fileRef?: string;
  name: string;
  downloadName: string;
  kind: "image" | "file";
  mediaType: string;
  size: number;
  dataUrl?: string;
  processingStatus: ProcessingStatus;
  processingError?: string;
  error?: string;
  sourceHash?: string;
}

export interface ResolvedAttachment {
  file_id: string;
  display_name?: string;
  filename: string;
  kind: string;
  media_type: string;
  size: number;
  processing_status: ProcessingStatus;
  processing_error: string;
  source_hash: string;
  file_ref?: string;
}

export interface CommandResult {
  kind: string;
  outcome: string;
}

export interface SubmitDeps {
  channel: {
    sendChatMessage(sessionId: SessionId, content: unknown): Promise<string>;
    sendChatControlMessage(sessionId: SessionId, content: unknown): Promise<void>;
  };
  store: SessionRuntimeStore;
  controller: WorkspaceController;
  t: Translate;
  english: boolean;
  now(): number;
  selectedSessionId: SessionId;
  sessions(): readonly SessionRecord[];
  reloadSessions(): Promise<readonly SessionRecord[]>;
  openSession(sessionId: SessionId): void;
  resolveReferences(sessionId: SessionId, refs: string[]): Promise<ResolvedAttachment[]>;
  runCommand(sessionId: SessionId, command: string): Promise<CommandResult>;
  /** after a command of kind delete, clear-history or compress: reload lists, fix the caches */
  afterCommand(sessionId: SessionId, kind: string): Promise<readonly SessionRecord[]>;
  reloadAttachments(sessionId: SessionId): void;
  cachedMessageIds(sessionId: SessionId): MessageId[];
}

export interface DraftInput {
  text: string;
  attachments: readonly ComposerAttachment[];
}

export interface SubmitOutcome {
  /** empty the composer */
  sent: boolean;
  /** an error to show under the composer (the draft stays) */
  error?: string;
  /** attachments after references were resolved (the draft loses them) */
  attachments?: ComposerAttachment[];
  text?: string;
}

const HELP_KEYS: Record<string, string> = { main: "sessions.commands.helpMain", sub: "sessions.commands.helpSub" };

function resolvedToAttachment(record: ResolvedAttachment, t: Translate): ComposerAttachment {
  const name = record.display_name || record.filename || t("sessions.attachments.unnamed");
  const image = record.media_type.startsWith("image/") || record.kind === "image";
  return {
    id: globalThis.crypto?.randomUUID?.() ?? `attachment-${Date.now()}-${Math.random().toString(36).slice(2, 10)}`,
    fileId: record.file_id,
    fileRef: record.file_ref ?? `#{file:${record.file_id}}`,
    name,
    downloadName: record.filename || name,
    kind: image ? "image" : "file",
    mediaType: record.media_type || "application/octet-stream",
    size: record.size,
    processingStatus: record.processing_status,
    processingError: record.processing_error,
    sourceHash: record.source_hash,
  };
}

/** Resolves the draft's file references into attachments and removes them from the text. */
export async function resolveDraftReferences(
  sessionId: SessionId,
  draft: DraftInput,
  deps: Pick<SubmitDeps, "resolveReferences" | "t">,
): Promise<{ text: string; attachments: ComposerAttachment[] }> {
  const attached = new Set(draft.attachments.map((a) => a.fileId?.toLowerCase()).filter(Boolean));
  const refs = fileReferences(draft.text).filter((ref) => !attached.has(fileIdOfReference(ref)));
  if (refs.length === 0) return { text: draft.text, attachments: [...draft.attachments] };
  if (draft.attachments.length + refs.length > MAX_ATTACHMENTS) {
    throw new Error(deps.t("sessions.attachments.maxCount", { count: MAX_ATTACHMENTS }));
  }
  const records = await deps.resolveReferences(sessionId, refs);
  const attachments = [...draft.attachments];
  for (const record of records) {
    if (!attachments.some((a) => a.fileId?.toLowerCase() === record.file_id.toLowerCase())) {
      attachments.push(resolvedToAttachment(record, deps.t));
    }
  }
  return { text: stripFileReferences(draft.text), attachments };
}

/** The next id after the cursor (hexadecimal), so a local echo sorts right after the last known message. */
export function echoMessageId(cursor: string): string {
  if (!/^[0-9a-f]+$/i.test(cursor)) return "1";
  return (BigInt(`0x${cursor}`) + 1n).toString(16);
}

export function createSubmitter() {
  let lastSubmitAt = -Infinity;

  return async function submitDraft(input: DraftInput, deps: SubmitDeps): Promise<SubmitOutcome> {
    const { store, controller, t } = deps;
    const notice = (
      sessionId: SessionId,
      message: string,
      extra: Parameters<SessionRuntimeStore["enqueueStatusNotice"]>[1] = {},
    ) => store.enqueueStatusNotice(sessionId, { message, ...extra });
    const errorNotice = (sessionId: SessionId, message: string) =>
      notice(sessionId, message, { tone: "error", persistUntilNextRun: true });

    // 1. references
    let text = input.text.trim();
    let attachments: ComposerAttachment[];
    try {
      const resolved = await resolveDraftReferences(
        deps.selectedSessionId,
        { text, attachments: input.attachments },
        deps,
      );
      text = resolved.text;
      attachments = resolved.attachments;
    } catch (error) {
      return { sent: false, error: error instanceof Error ? error.message : String(error) };
    }

    // 2. a bare mention opens that session
    const mention = parseMention(text);
    if (mention && !mention.content && attachments.length === 0) {
      let known = deps.sessions().some((s) => s.id === mention.sessionId);
      if (!known) known = (await deps.reloadSessions()).some((s) => s.id === mention.sessionId);
      if (known) deps.openSession(mention.sessionId);
      else errorNotice(deps.selectedSessionId, t("sessions.notice.sessionNotFound"));
      return { sent: known, attachments, text };
    }

    // 3. target and content
    let targetId = deps.selectedSessionId;
    let content = text;
    const commandForOther = !!mention && mention.content.startsWith("/");
    if (commandForOther) {
      targetId = mention!.sessionId;
      content = mention!.content;
    }
    // 4.
    if (!targetId || (!content && attachments.length === 0)) return { sent: false, attachments, text };
    const target = deps.sessions().find((s) => s.id === targetId);
    const state = store.getState();
    const status = state.runtimeStatusBySession[targetId] ?? normaliseRuntimeStatus(target?.status ?? "");
    const compressing = !!state.contextCompressingSessions[targetId] || status === "compressing";
    const approval: ApprovalRequest | undefined = state.approvalRequestsBySession[targetId];
    const awaitingUser =
      !!approval || !!state.pendingRequestsBySession[targetId] || status === "finalizing" || status === "finalized";
    const lowered = content.toLowerCase();

    // 5. compress while compressing
    if (lowered === "/compress" && (compressing || controller.getState().compressInFlight.has(targetId))) {
      notice(targetId, t("sessions.notice.compressionMessage"), {
        title: t("sessions.notice.compressionTitle"),
        metaLabel: t("sessions.notice.running"),
        runtimeStatus: "active",
        variant: "context_compression",
      });
      return { sent: false, attachments, text };
    }
    // 6. attachments still processing
    if (attachments.some((a) => BLOCKING_STATUSES.has(a.processingStatus) || a.error)) {
      notice(targetId, t("sessions.notice.attachmentProcessingBlock"));
      deps.reloadAttachments(targetId);
      return { sent: false, attachments, text };
    }
    // 7. archived
    const archived = status === "archived" || target?.status === "archived";
    if (archived && lowered !== "/delete" && lowered !== "/refresh_messages") {
      const parent = target?.parent_session_id ?? "";
      notice(targetId, t("sessions.closedCreator.message"), {
        tone: "error",
        title: t("sessions.notice.sessionClosed"),
        metaLabel: t("sessions.notice.sessionClosedMeta"),
        persistUntilNextRun: true,
        ...(parent ? { actionLabel: t("sessions.closedCreator.action"), actionSessionId: parent } : {}),
      });
      return { sent: false, attachments, text };
    }
    // 8. a second submit within 650 ms
    const now = deps.now();
    if (now - lastSubmitAt < SUBMIT_DEBOUNCE_MS) return { sent: false, attachments, text };
    lastSubmitAt = now;

    // 9. an approval answered by typing
    if (!mention && approval && attachments.length === 0) {
      const decision = typedApprovalDecision(content, approval);
      if (decision) {
        await answerApproval(targetId, approval, decision, deps);
        return { sent: true };
      }
    }
    // 10. approval references go out as they are
    if (!mention && attachments.length === 0 && startsWithApprovalRef(content)) {
      try {
        await deps.channel.sendChatMessage(targetId, content);
        return { sent: true };
      } catch (error) {
        return { sent: false, error: error instanceof Error ? error.message : String(error), attachments, text };
      }
    }

    // 11. commands
    if (content.startsWith("/"))
      return runCommand(
        targetId,
        target,
        lowered,
        { running: isRunningStatus(status), awaitingUser },
        deps,
        commandForOther,
        { attachments, text },
      );

    // 12. message or queued guidance
    const isApprovalText = !!approval && typedApprovalDecision(content, approval) !== null;
    const queued =
      !mention &&
      !isApprovalText &&
      (isRunningStatus(status) ||
        awaitingUser ||
        compressing ||
        (state.queuedGuidanceBySession[targetId]?.length ?? 0) > 0);
    if (!controller.getState().compressInFlight.has(targetId)) store.clearStatusNotices(targetId);
    if (queued) store.appendQueuedGuidance(targetId, content);

    // 13. content
    const files = attachments.filter((a) => a.fileId);
    const messageContent =
      files.length === 0
        ? content
        : [
            ...(content ? [{ type: "text", text: content }] : []),
            ...files.map((a) => ({
              type: "file",
              file: { file_id: a.fileId, filename: a.downloadName, media_type: a.mediaType, size: a.size },
            })),
          ];

    // 14. send
    if (!mention) store.setProcessingSession(targetId, true);
    try {
      const clientMessageId = await deps.channel.sendChatMessage(targetId, messageContent);
      // 15. the local echo
      if (!queued && !isApprovalText) {
        const cursor = controller.historyCursor(targetId) || target?.last_message_id || "";
        const made = readSessionMessage({
          id: echoMessageId(cursor),
          session_id: targetId,
          role: "user",
          name: "你",
          content: messageContent,
          client_message_id: clientMessageId,
          created_at: deps.now(),
        });
        const node = made && localUserNode(made, t);
        if (node) store.upsertLocalUserMessage(targetId, node);
      }
      if (files.length > 0) deps.reloadAttachments(targetId);
      return { sent: true };
    } catch (error) {
      // 16. the draft stays; nothing queued or marked remains
      if (queued) {
        const item = (store.getState().queuedGuidanceBySession[targetId] ?? []).findLast((g) => g.text === content);
        if (item) store.removeQueuedGuidance(targetId, item.id);
      }
      store.setProcessingSession(targetId, false);
      return { sent: false, error: error instanceof Error ? error.message : String(error), attachments, text };
    }
  };
}

/** Answers the open approval request, as the approval card would. */
export async function answerApproval(
  sessionId: SessionId,
  request: ApprovalRequest,
  decision: "approve" | "reject",
  deps: Pick<SubmitDeps, "store" | "channel" | "t" | "english">,
): Promise<void> {
  const { store, t } = deps;
  const approve = decision === "approve";
  store.setApprovalRequest(sessionId, null);
  store.setProcessingSession(sessionId, true);
  store.enqueueStatusNotice(sessionId, {
    message: t(approve ? "sessions.notice.approvalSubmitted" : "sessions.notice.approvalRejected"),
  });
  const answer = approvalAnswerText(request, decision, deps.english);
  try {
    await deps.channel.sendChatControlMessage(sessionId, answer);
    store.clearWaitingApprovalRuntimeToolMessages(sessionId);
    for (const item of store.getState().queuedGuidanceBySession[sessionId] ?? []) {
      if (item.id.startsWith("local-guidance-") && typedApprovalDecision(item.text, request))
        store.removeQueuedGuidance(sessionId, item.id);
    }
    store.enqueueStatusNotice(sessionId, {
      message: t(approve ? "sessions.notice.approvalSubmittedContinue" : "sessions.notice.approvalRejectSubmitted"),
    });
  } catch (error) {
    store.setApprovalRequest(sessionId, request);
    store.setProcessingSession(sessionId, false);
    store.enqueueStatusNotice(sessionId, {
      tone: "error",
      persistUntilNextRun: true,
      message: error instanceof Error && error.message ? error.message : t("sessions.notice.approvalSubmitFailed"),
    });
  }
}

async function runCommand(
  targetId: SessionId,
  target: SessionRecord | undefined,
  command: string,
  status: { running: boolean; awaitingUser: boolean },
  deps: SubmitDeps,
  forOtherSession: boolean,
  draft: { attachments: ComposerAttachment[]; text: string },
): Promise<SubmitOutcome> {
  const { store, controller, t } = deps;
  const errorNotice = (message: string) =>
    store.enqueueStatusNotice(targetId, { message, tone: "error", persistUntilNextRun: true });
  if (command === "/refresh_messages") {
    controller.reloadSession(targetId);
    store.enqueueStatusNotice(targetId, { message: t("sessions.notice.refreshSessionMessages") });
    return { sent: true };
  }
  if (command === "/delete" && target?.can_delete !== true) {
    errorNotice(
      t(
        target?.session_type === "main"
          ? "sessions.notice.commandDeleteSubOnly"
          : "sessions.notice.commandDeleteUnavailable",
      ),
    );
    return { sent: false, ...draft };
  }
  if (command === "/clear-history" && target?.session_type === "sub") {
    errorNotice(t("sessions.notice.commandClearHistoryMainOnly"));
    return { sent: false, ...draft };
  }
  if (status.running || status.awaitingUser) {
    errorNotice(t("sessions.notice.commandRunningBlocked"));
    return { sent: false, ...draft };
  }
  const compress = command === "/compress";
  if (compress) {
    store.setContextCompressingSession(targetId, true);
    controller.setCompressInFlight(targetId, true);
    store.enqueueStatusNotice(targetId, {
      title: t("sessions.notice.compressionTitle"),
      message: t("sessions.notice.compressionMessage"),
      metaLabel: t("sessions.notice.running"),
      runtimeStatus: "active",
      variant: "context_compression",
    });
  }
  try {
    const cachedIds = deps.cachedMessageIds(targetId);
    const result = await deps.runCommand(targetId, command);
    // The history's bookkeeping first: it resets the session's notices, not the one telling of it.
    if (result.kind === "clear-history") controller.historyCleared(targetId, cachedIds);
    store.enqueueChatNotice(targetId, "session_command_completed", {
      command_kind: result.kind,
      command_outcome: result.outcome,
    });
    if (["delete", "clear-history", "compress"].includes(result.kind)) {
      const list = await deps.afterCommand(targetId, result.kind);
      if (result.kind === "delete") {
        const wasSelected = targetId === deps.selectedSessionId;
        controller.sessionRemoved(targetId);
        if (wasSelected && list[0]) deps.openSession(list[0].id);
      }
    }
    if (forOtherSession && result.kind !== "delete") deps.openSession(targetId);
    return { sent: true };
  } catch (error) {
    const message =
      error instanceof Error && error.message
        ? error.message
        : t(HELP_KEYS[target?.session_type ?? ""] ?? "sessions.commands.helpAll");
    errorNotice(message);
    return { sent: false, ...draft };
  } finally {
    if (compress) {
      store.setContextCompressingSession(targetId, false);
      controller.setCompressInFlight(targetId, false);
    }
  }
}
