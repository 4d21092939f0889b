// What the dock's buttons do: answer or cancel the agent's question, stop a wait to add details,
// delete queued guidance. Each shows its notice and undoes its optimistic change when sending fails.
import type { SessionId } from "@orvane/business/validation/ids";
import type { PendingRequest } from "../channel-protocol";
import type { Translate } from "../timeline-node";
import type { SessionRuntimeStore } from "../workspace-store";
import { cancelAnswerText, confirmAnswerText, type AnswerValues } from "./dock-answer";

export interface DockDeps {
  store: SessionRuntimeStore;
  channel: {
    sendChatMessage(sessionId: SessionId, content: unknown): Promise<string>;
    sendChatInterrupt(sessionId: SessionId): Promise<void>;
    sendChatDeleteGuidance(sessionId: SessionId, guidanceId: string): Promise<void>;
  };
  controller: {
    rememberReplied(sessionId: SessionId, request: PendingRequest | null): void;
    setSupplementTarget(sessionId: SessionId | ""): void;
    setInterrupting(sessionId: SessionId, on: boolean): void;
    getState(): { interrupting: ReadonlySet<string> };
  };
  t: Translate;
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : "");

/** While compressing, request actions are frozen; the user is told why. Returns whether it refused. */
export function refuseWhileCompressing(
  sessionId: SessionId,
  compressing: boolean,
  deps: Pick<DockDeps, "store" | "t">,
) {
  if (!compressing) return false;
  deps.store.enqueueStatusNotice(sessionId, {
    title: deps.t("sessions.notice.compressionTitle"),
    message: deps.t("sessions.commands.frozen"),
  });
  return true;
}

/** Sends the answer to the agent's question (or its cancellation). Resolves to whether it left. */
export async function answerPending(
  sessionId: SessionId,
  request: PendingRequest,
  answer: { action: "confirm"; values: AnswerValues | null } | { action: "cancel" },
  compressing: boolean,
  deps: DockDeps,
): Promise<boolean> {
  const { store, t } = deps;
  if (refuseWhileCompressing(sessionId, compressing, deps)) return false;
  const text = answer.action === "cancel" ? cancelAnswerText(request) : confirmAnswerText(request, answer.values);
  deps.controller.rememberReplied(sessionId, request);
  store.setProcessingSession(sessionId, true);
  store.enqueueStatusNotice(sessionId, {
    message: t(
      answer.action === "cancel" ? "sessions.notice.userContinueSubmitted" : "sessions.notice.confirmSubmitted",
    ),
  });
  try {
    await deps.channel.sendChatMessage(sessionId, text);
    return true;
  } catch (error) {
    deps.controller.rememberReplied(sessionId, null);
    store.setProcessingSession(sessionId, false);
    store.enqueueStatusNotice(sessionId, {
      tone: "error",
      persistUntilNextRun: true,
      message: errorText(error) || t("sessions.notice.pendingReplyFailed"),
    });
    return false;
  }
}

/** "Additional information": stop waiting so the user can add details in the composer. */
export async function requestSupplement(sessionId: SessionId, compressing: boolean, deps: DockDeps): Promise<void> {
  if (refuseWhileCompressing(sessionId, compressing, deps)) return;
  if (deps.controller.getState().interrupting.has(sessionId)) return;
  deps.controller.setSupplementTarget(sessionId);
  deps.controller.setInterrupting(sessionId, true);
  try {
    await deps.channel.sendChatInterrupt(sessionId);
  } catch {
    deps.controller.setSupplementTarget("");
    deps.controller.setInterrupting(sessionId, false);
    deps.store.enqueueStatusNotice(sessionId, {
      tone: "error",
      persistUntilNextRun: true,
      message: deps.t("sessions.notice.supplementInterruptFailed"),
    });
  }
}

/** Deletes a queued guidance item at once; the list comes back when the server cannot be told. */
export async function deleteQueuedGuidance(
  sessionId: SessionId,
  guidanceId: string,
  compressing: boolean,
  deps: DockDeps,
): Promise<void> {
  if (refuseWhileCompressing(sessionId, compressing, deps)) return;
  const before = deps.store.getState().queuedGuidanceBySession[sessionId] ?? [];
  deps.store.removeQueuedGuidance(sessionId, guidanceId);
  try {
    await deps.channel.sendChatDeleteGuidance(sessionId, guidanceId);
  } catch {
    deps.store.setQueuedGuidance(sessionId, before);
    deps.store.enqueueStatusNotice(sessionId, {
      tone: "error",
      persistUntilNextRun: true,
      message: deps.t("sessions.notice.deleteGuidanceFailed"),
    });
  }
}
