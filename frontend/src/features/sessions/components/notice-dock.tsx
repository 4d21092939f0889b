// The dock above the composer: status notices, the open approval or question, and the queued
// guidance. The full request panels arrive with the request dock; until then an approval is
// answered with two buttons and a question shows its summary (answer it by typing).
import { useEffect, useState } from "react";
import { Loader2, X } from "lucide-react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { Button } from "@orvane/business/ui/button";
import { cn } from "@orvane/business/ui/cn";
import { getChannelClient } from "../channel-ws.client";
import { answerApproval } from "../model/composer-submit";
import type { SessionRecord } from "../model/session-record";
import { noticeStream } from "../status-notices";
import { NOTICE_FADE_MS, sessionRuntimeStore } from "../workspace-store";
import { useSessionRuntimeStore } from "../use-session-runtime-store";

const EMPTY: readonly never[] = [];

export function NoticeDock({
  session,
  status,
  connectionFailing,
  compressing,
  onOpenSession,
}: {
  session: SessionRecord;
  status: string;
  connectionFailing: boolean;
  compressing: boolean;
  onOpenSession: (id: string) => void;
}) {
  const { t, locale } = useConsoleLocale();
  const id = session.id;
  const notices = useSessionRuntimeStore((s) => s.statusNoticesBySession[id] ?? EMPTY);
  const approval = useSessionRuntimeStore((s) => s.approvalRequestsBySession[id]);
  const pending = useSessionRuntimeStore((s) => s.pendingRequestsBySession[id]);
  const guidance = useSessionRuntimeStore((s) => s.queuedGuidanceBySession[id] ?? EMPTY);
  const processing = useSessionRuntimeStore((s) => !!s.processingSessions[id]);
  const [now, setNow] = useState(Date.now);
  const [answering, setAnswering] = useState(false);

  // One timer per scheduled notice: it fades 600 ms before its time and then goes.
  useEffect(() => {
    const timers = notices
      .filter((n) => n.dismissAt !== null)
      .flatMap((n) => [
        setTimeout(() => setNow(Date.now()), Math.max(0, n.dismissAt! - NOTICE_FADE_MS - Date.now())),
        setTimeout(() => sessionRuntimeStore.dismissStatusNotice(id, n.id), Math.max(0, n.dismissAt! - Date.now())),
      ]);
    return () => timers.forEach(clearTimeout);
  }, [notices, id]);

  const shown = noticeStream({ sessionId: id, notices, status, connectionFailing }, t, locale);
  const english = locale === "en-US";
  const canAnswer = !processing && !compressing && !answering;

  const answer = async (decision: "approve" | "reject") => {
    if (!approval) return;
    if (compressing) {
      sessionRuntimeStore.enqueueStatusNotice(id, {
        title: t("sessions.notice.compressionTitle"),
        message: t("sessions.commands.frozen"),
      });
      return;
    }
    setAnswering(true);
    try {
      await answerApproval(id, approval, decision, {
        store: sessionRuntimeStore,
        channel: getChannelClient(),
        t,
        english,
      });
    } finally {
      setAnswering(false);
    }
  };

  const deleteGuidance = async (guidanceId: string) => {
    const before = sessionRuntimeStore.getState().queuedGuidanceBySession[id] ?? [];
    sessionRuntimeStore.removeQueuedGuidance(id, guidanceId);
    try {
      await getChannelClient().sendChatDeleteGuidance(id, guidanceId);
    } catch {
      sessionRuntimeStore.setQueuedGuidance(id, before);
      sessionRuntimeStore.enqueueStatusNotice(id, {
        tone: "error",
        persistUntilNextRun: true,
        message: t("sessions.notice.deleteGuidanceFailed"),
      });
    }
  };

  if (shown.length === 0 && !approval && !pending && guidance.length === 0) return null;
  const newest = shown[shown.length - 1];
  return (
    <div
      data-slot="composer-dock"
      className="mb-2 flex flex-col gap-2 rounded-xl border border-zinc-200 bg-zinc-50/80 p-2 text-sm dark:border-zinc-800 dark:bg-zinc-900/60"
    >
      {shown.length > 0 && (
        <ul aria-live="polite" data-slot="status-notices" className="flex flex-col gap-1">
          {shown.map((notice) => {
            const fading = notice.dismissAt !== null && now >= notice.dismissAt - NOTICE_FADE_MS;
            const isNewest = notice === newest;
            return (
              <li
                key={notice.id}
                data-tone={notice.tone}
                className={cn(
                  "flex min-w-0 items-center gap-2 transition-opacity duration-500",
                  notice.tone === "error" ? "text-red-600 dark:text-red-400" : "text-zinc-700 dark:text-zinc-300",
                  fading && "opacity-0",
                )}
              >
                {isNewest && notice.runtimeStatus === "active" && notice.tone !== "error" && (
                  <Loader2 className="size-3.5 shrink-0 animate-spin" aria-hidden />
                )}
                <span className="shrink-0 text-xs font-medium">{notice.title}</span>
                <span className="min-w-0 flex-1 truncate" title={notice.message}>
                  {notice.message}
                </span>
                <span className="shrink-0 text-xs text-zinc-500">{notice.metaLabel}</span>
                {isNewest && notice.actionLabel && notice.actionSessionId && (
                  <Button size="sm" variant="outline" onClick={() => onOpenSession(notice.actionSessionId!)}>
                    {notice.actionLabel}
                  </Button>
                )}
              </li>
            );
          })}
        </ul>
      )}
      {approval && (
        <section
          data-slot="approval-card"
          className="rounded-lg border border-amber-300 bg-white p-3 dark:border-amber-700 dark:bg-zinc-950"
        >
          <h3 className="font-semibold">{t("approvalRequest.toolExecutionApproval")}</h3>
          <p className="mt-1 text-zinc-600 dark:text-zinc-300">
            {approval.intent ||
              t("approval.summaryRequiresApproval", { toolName: approval.tool || t("approval.toolExecution") })}
          </p>
          {approval.preview.command && (
            <pre className="mt-2 overflow-x-auto rounded bg-zinc-100 p-2 text-xs dark:bg-zinc-900">
              {approval.preview.command}
            </pre>
          )}
          <div className="mt-2 flex justify-end gap-2">
            <Button size="sm" variant="outline" disabled={!canAnswer} onClick={() => void answer("reject")}>
              {t("approvalRequest.disagree")}
            </Button>
            <Button size="sm" disabled={!canAnswer} onClick={() => void answer("approve")}>
              {t("approvalRequest.agree")}
            </Button>
          </div>
        </section>
      )}
      {pending && pending.kind !== "approval" && (
        <section
          data-slot="pending-request"
          className="rounded-lg border border-zinc-200 bg-white p-3 dark:border-zinc-700 dark:bg-zinc-950"
        >
          <h3 className="font-semibold">{pending.summary || t("pending.request.waitingConfirmation")}</h3>
          {pending.detail && (
            <p className="mt-1 whitespace-pre-line text-zinc-600 dark:text-zinc-300">{pending.detail}</p>
          )}
        </section>
      )}
      {guidance.length > 0 && (
        <section
          aria-label={t("sessions.notice.guidanceQueued")}
          className="max-h-[6.25rem] overflow-y-auto"
          data-slot="queued-guidance"
        >
          <ul className="flex flex-col gap-1">
            {guidance.map((item) => (
              <li key={item.id} className="flex items-center gap-2 text-zinc-600 dark:text-zinc-300">
                <span className="shrink-0 text-xs text-zinc-500">{t("sessions.notice.guidanceQueued")}</span>
                <span className="min-w-0 flex-1 truncate">{item.text}</span>
                {item.id && !item.id.startsWith("local-guidance-") && (
                  <Button
                    size="icon"
                    variant="ghost"
                    aria-label={t("sessions.message.deleteMessage")}
                    onClick={() => void deleteGuidance(item.id)}
                  >
                    <X aria-hidden />
                  </Button>
                )}
              </li>
            ))}
          </ul>
        </section>
      )}
    </div>
  );
}
