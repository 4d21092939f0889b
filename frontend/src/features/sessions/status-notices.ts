// The status notice stream as the composer dock shows it: texts derived
// from channel notices and channel errors at display time, and the notice
// made up from the runtime status or the connection when none is stored.
import type { NoticeCode, NoticeData } from "./channel-protocol";
import type { Translate } from "./timeline-node";
import type { NoticeRuntimeStatus, NoticeVariant, StatusNotice } from "./workspace-store";
import { MAX_STATUS_NOTICES } from "./workspace-store";

const FINAL_CODES = new Set<NoticeCode>([
  "final_response_ready",
  "session_command_completed",
  "session_target_switched",
]);

const camel = (code: string) => code.toLowerCase().replace(/_([a-z])/g, (_, c: string) => c.toUpperCase());

/** Formats a token count for the console's locale: at most two fraction digits, compact from 1000 up. */
export function formatNoticeNumber(value: number, locale: string): string {
  return new Intl.NumberFormat(locale, {
    maximumFractionDigits: 2,
    notation: Math.abs(value) >= 1000 ? "compact" : "standard",
  }).format(value);
}

const COMMAND_OUTCOME_KEYS: Record<string, string> = {
  deleted: "commandDeleted",
  history_cleared: "commandHistoryCleared",
  context_compressed: "commandContextCompressed",
  context_compression_not_needed: "commandContextCompressionNotNeeded",
  context_compression_in_progress: "commandContextCompressionInProgress",
  context_compression_blocked: "commandContextCompressionBlocked",
};

/** The message of a channel notice. */
export function chatNoticeMessage(code: NoticeCode, data: NoticeData, t: Translate, locale: string): string {
  const key = (name: string) => `sessions.progress.${name}`;
  switch (code) {
    case "context_compressing":
      return data.prompt_tokens !== undefined && data.max_context_tokens !== undefined
        ? t(key("contextCompressingWithTokens"), {
            promptTokens: formatNoticeNumber(data.prompt_tokens, locale),
            maxContextTokens: formatNoticeNumber(data.max_context_tokens, locale),
          })
        : t(key("contextCompressing"));
    case "model_processing":
      return data.model_name
        ? t(key("modelProcessingWithModel"), { modelName: data.model_name })
        : t(key("modelProcessing"));
    case "model_tool_calls_ready":
      return data.tool_call_count !== undefined
        ? t(key("modelToolCallsReadyWithCount"), { count: data.tool_call_count })
        : t(key("modelToolCallsReady"));
    case "tool_started":
      return data.tool_name ? t(key("toolStartedWithName"), { toolName: data.tool_name }) : t(key("toolStarted"));
    case "tool_completed":
      return data.tool_name ? t(key("toolCompletedWithName"), { toolName: data.tool_name }) : t(key("toolCompleted"));
    case "model_retry_scheduled":
      return data.retry_after_seconds !== undefined
        ? t(key("modelRetryScheduledWithDelay"), {
            seconds: data.retry_after_seconds,
            attempt: data.retry_attempt ?? 0,
          })
        : t(key("modelRetryScheduled"), { attempt: data.retry_attempt ?? 0 });
    case "session_command_completed":
      return t(key(COMMAND_OUTCOME_KEYS[data.command_outcome ?? ""] ?? "commandCompleted"));
    default:
      return t(key(camel(code)));
  }
}

const KNOWN_ERROR_CODES = new Set([
  "UNSUPPORTED",
  "INVALID_CHAT_MESSAGE",
  "INVALID_SHORTCUT_INSTRUCTION",
  "SESSION_COMMAND_FAILED",
  "SESSION_NOT_FOUND",
  "INVALID_PENDING_REPLY",
  "INVALID_DELETE_GUIDANCE",
  "DELETE_GUIDANCE_FAILED",
  "INVALID_CHAT_INTERRUPT",
  "CONTEXT_NOT_FOUND",
  "INVALID_SESSION_SYNC_REQUEST",
  "SESSION_SYNC_FAILED",
]);

/** The message of a channel error. */
export function channelErrorMessage(code: string, fallbackMessage: string, t: Translate): string {
  if (code === "AUTH_FAILED") return t("channel.authFailed");
  if (code === "CREATOR_SESSION_CLOSED") return t("sessions.notice.sessionClosed");
  if (KNOWN_ERROR_CODES.has(code)) return t(`sessions.channelError.${camel(code)}`);
  if (code === "BRAIN_HANDLE_FAILED") return fallbackMessage || t("sessions.channelError.brainHandleFailed");
  return fallbackMessage || t("sessions.channelError.operationFailed");
}

/** What the notice stack draws: the stored notice without its bookkeeping, texts resolved. */
export type ShownNotice = Omit<StatusNotice, "persistUntilNextRun" | "chatNotice" | "channelError">;

/** A stored notice with its texts resolved. */
export function resolveNotice(notice: StatusNotice, t: Translate, locale: string): ShownNotice {
  const shown: ShownNotice = {
    id: notice.id,
    title: notice.title,
    message: notice.message,
    metaLabel: notice.metaLabel,
    tone: notice.tone,
    variant: notice.variant,
    runtimeStatus: notice.runtimeStatus,
    dismissAt: notice.dismissAt,
  };
  if (notice.chatNotice) {
    const { code, data } = notice.chatNotice;
    shown.title =
      code === "interrupt_requested" ? t("sessions.notice.interruptTitle") : t("sessions.notice.currentProgress");
    shown.metaLabel = FINAL_CODES.has(code)
      ? t("sessions.plan.statusDone")
      : code === "interrupt_requested"
        ? t("sessions.notice.interrupting")
        : t("sessions.notice.processingWait");
    shown.message = chatNoticeMessage(code, data, t, locale);
  } else if (notice.channelError) {
    const { code, fallbackMessage } = notice.channelError;
    const closed = code === "CREATOR_SESSION_CLOSED";
    shown.title = closed ? t("sessions.notice.sessionClosed") : t("sessions.channelError.title");
    shown.metaLabel = closed ? t("sessions.notice.sessionClosedMeta") : t("sessions.channelError.failed");
    shown.message = channelErrorMessage(code, fallbackMessage, t);
  }
  if (notice.actionLabel && notice.actionSessionId) {
    shown.actionLabel = notice.actionLabel;
    shown.actionSessionId = notice.actionSessionId;
  }
  return shown;
}

function statusNotice(sessionId: string, status: string, connectionFailing: boolean, t: Translate): ShownNotice | null {
  const made = (
    kind: string,
    title: string,
    message: string,
    metaLabel: string,
    runtimeStatus: NoticeRuntimeStatus,
    variant: NoticeVariant,
  ): ShownNotice => ({
    id: `${sessionId}:status-notice:${kind}`,
    title,
    message,
    metaLabel,
    tone: "default",
    variant,
    runtimeStatus,
    dismissAt: null,
  });
  switch (status) {
    case "running":
      return made(
        status,
        t("sessions.notice.processingTitle"),
        t("sessions.notice.processingMessage"),
        t("sessions.notice.backgroundProcessing"),
        "active",
        "context_compression",
      );
    case "compressing":
      return made(
        status,
        t("sessions.notice.compressionTitle"),
        t("sessions.notice.compressionMessage"),
        t("sessions.notice.running"),
        "active",
        "context_compression",
      );
    case "guidance_queued":
      return made(
        status,
        t("sessions.notice.waitingForCurrentRound"),
        t("sessions.notice.guidanceQueuedMessage"),
        t("sessions.notice.guidanceQueued"),
        "active",
        "system",
      );
    case "waiting_approval":
    case "waiting_pending":
      return made(
        status,
        t(status === "waiting_approval" ? "sessions.runtime.waitingApproval" : "sessions.runtime.waitingPending"),
        t("sessions.notice.waitingDetailsMessage"),
        t("sessions.notice.waitingUserAction"),
        "final",
        "system",
      );
  }
  if (!connectionFailing) return null;
  return made(
    "connection",
    t("sessions.notice.connectionFailed"),
    t("sessions.notice.connectionRetrying"),
    t("sessions.notice.retrying"),
    "active",
    "system",
  );
}

export interface NoticeStreamInput {
  sessionId: string;
  /** newest first, as stored */
  notices: readonly StatusNotice[];
  /** the store's runtime status, else the session record's */
  status: string;
  /** the session list failed to load, or the channel is retrying */
  connectionFailing: boolean;
}

/**
 * The notices to show, oldest at the top and newest at the bottom (at most 3):
 * the stored ones, or when there are none a notice made up from the status or
 * the connection.
 */
export function noticeStream(input: NoticeStreamInput, t: Translate, locale: string): ShownNotice[] {
  if (input.notices.length === 0) {
    const made = statusNotice(input.sessionId, input.status, input.connectionFailing, t);
    return made ? [made] : [];
  }
  return input.notices
    .slice(0, MAX_STATUS_NOTICES)
    .map((notice) => resolveNotice(notice, t, locale))
    .reverse();
}
