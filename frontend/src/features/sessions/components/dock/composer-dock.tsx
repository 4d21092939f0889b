// The dock above the composer: status notices, the agent's approval request and question,
// attachments still being processed, the current plan and the queued guidance, top to bottom.
import { useCallback, useEffect, useMemo, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { authService } from "@orvane/business/auth/auth-service";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { cn } from "@orvane/business/ui/cn";
import type { SessionId } from "@orvane/business/validation/ids";
import type { ResolvedFileReference, ResolveFileReferences } from "@/features/timeline-view";
import { usePlanTasks } from "../../api/list-plan-tasks";
import { usePlans } from "../../api/list-plans";
import { processAttachment } from "../../api/process-attachment";
import type { AttachmentRecord } from "../../api/session-attachments";
import { useSessionMeta } from "../../api/session-meta";
import { getChannelClient } from "../../channel-ws.client";
import { answerApproval } from "../../model/composer-submit";
import {
  answerPending,
  deleteQueuedGuidance,
  refuseWhileCompressing,
  requestSupplement,
  type DockDeps,
} from "../../model/dock-actions";
import { readDismissed, withDismissed, writeDismissed, type DismissedBySession } from "../../model/dock-dismissed";
import { attachmentNoticeKey, attachmentNotices, dockFading, dockSections, dockTone } from "../../model/dock-sections";
import { isInteractive, isRealSessionId, type SessionRecord } from "../../model/session-record";
import { pendingRequestFingerprint, type WorkspaceController } from "../../model/workspace-controller";
import { noticeStream } from "../../status-notices";
import { NOTICE_FADE_MS, sessionRuntimeStore } from "../../workspace-store";
import { useSessionRuntimeStore } from "../../use-session-runtime-store";
import { ApprovalCard } from "./approval-card";
import { AttachmentSection } from "./attachment-section";
import { GuidanceSection } from "./guidance-section";
import { NoticesSection } from "./notices-section";
import { PendingPanel } from "./pending-panel";
import { PlanSection } from "./plan-section";

const EMPTY: readonly never[] = [];

export interface ComposerDockProps {
  session: SessionRecord;
  status: string;
  connectionFailing: boolean;
  compressing: boolean;
  controller: WorkspaceController;
  attachmentRecords: readonly AttachmentRecord[];
  attachmentsRefreshing: boolean;
  onOpenSession: (id: SessionId) => void;
  resolveFileReferences?: ResolveFileReferences;
  onOpenReferencedFile?: (file: ResolvedFileReference) => void;
}

export function ComposerDock(props: ComposerDockProps) {
  const { session, status, compressing, controller } = props;
  const { t, locale } = useConsoleLocale();
  const queryClient = useQueryClient();
  const id = session.id;
  const real = isRealSessionId(id);
  const notices = useSessionRuntimeStore((s) => s.statusNoticesBySession[id] ?? EMPTY);
  const approval = useSessionRuntimeStore((s) => s.approvalRequestsBySession[id]);
  const pending = useSessionRuntimeStore((s) => s.pendingRequestsBySession[id]);
  const guidance = useSessionRuntimeStore((s) => s.queuedGuidanceBySession[id] ?? EMPTY);
  const processing = useSessionRuntimeStore((s) => !!s.processingSessions[id]);
  const [now, setNow] = useState(Date.now);
  const [answeringApproval, setAnsweringApproval] = useState(false);
  const [reprocessing, setReprocessing] = useState<ReadonlySet<string>>(new Set());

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

  // Dismissed attachment notices of the signed-in user.
  const principalID = authService.getIdentity()?.userID ?? "";
  const [dismissed, setDismissed] = useState<DismissedBySession>(() => readDismissed(principalID));
  useEffect(() => setDismissed(readDismissed(principalID)), [principalID]);
  const dismissedHere = useMemo(() => new Set(dismissed[id] ?? []), [dismissed, id]);
  const shownAttachments = useMemo(
    () => attachmentNotices(id, props.attachmentRecords, dismissedHere),
    [id, props.attachmentRecords, dismissedHere],
  );

  // The current plan and its tasks.
  const meta = useSessionMeta(id, real);
  const plans = usePlans(id, real);
  const planId = meta.data?.current_plan_id ?? "";
  const plan = planId ? (plans.data?.find((p) => p.id === planId) ?? null) : null;
  const tasks = usePlanTasks(real && plan ? id : "", plan?.id ?? "");

  const shown = noticeStream({ sessionId: id, notices, status, connectionFailing: props.connectionFailing }, t, locale);
  const allowed = !processing && !compressing;
  const interactive = isInteractive(session);
  const showPending = !!pending && pending.kind !== "approval";

  const deps = useMemo<DockDeps>(
    () => ({ store: sessionRuntimeStore, channel: getChannelClient(), controller, t }),
    [controller, t],
  );

  const answer = useCallback(
    async (decision: "approve" | "reject") => {
      if (!approval || refuseWhileCompressing(id, compressing, deps)) return;
      setAnsweringApproval(true);
      try {
        await answerApproval(id, approval, decision, {
          store: sessionRuntimeStore,
          channel: getChannelClient(),
          t,
          english: locale === "en-US",
        });
      } finally {
        setAnsweringApproval(false);
      }
    },
    [approval, id, compressing, deps, t, locale],
  );

  const reprocess = async (record: AttachmentRecord) => {
    if (refuseWhileCompressing(id, compressing, deps)) return;
    setReprocessing((s) => new Set(s).add(record.file_id));
    try {
      await processAttachment(id, record.file_id);
    } catch {
      sessionRuntimeStore.enqueueStatusNotice(id, {
        tone: "error",
        persistUntilNextRun: true,
        message: t("sessions.notice.attachmentProcessFailed"),
      });
    } finally {
      setReprocessing((s) => {
        const next = new Set(s);
        next.delete(record.file_id);
        return next;
      });
      void queryClient.invalidateQueries({ queryKey: sessionQueryKeys.attachments(id) });
    }
  };

  const dismiss = (record: AttachmentRecord) => {
    const next = withDismissed(dismissed, id, attachmentNoticeKey(id, record));
    setDismissed(next);
    writeDismissed(principalID, next);
  };

  const noticeInputs = shown.map((n) => ({
    tone: n.tone,
    active: n.runtimeStatus === "active",
    fading: n.dismissAt !== null && now >= n.dismissAt - NOTICE_FADE_MS,
  }));
  const input = {
    notices: noticeInputs,
    hasApproval: !!approval,
    hasPending: showPending,
    attachments: shownAttachments,
    plan,
    guidanceCount: guidance.length,
  };
  const sections = dockSections(input);
  if (sections.length === 0) return null;
  const tone = dockTone(input);

  return (
    <div
      data-slot="composer-dock"
      data-tone={tone}
      className={cn(
        "mb-2 flex flex-col gap-2 rounded-xl border bg-zinc-50/80 p-2 text-sm transition-opacity duration-500 dark:bg-zinc-900/60",
        tone === "error"
          ? "border-red-300 dark:border-red-800"
          : tone === "active"
            ? "border-sky-300 dark:border-sky-800"
            : "border-zinc-200 dark:border-zinc-800",
        dockFading(input) && "opacity-0",
      )}
    >
      {sections.includes("notices") && <NoticesSection notices={shown} now={now} onOpenSession={props.onOpenSession} />}
      {approval && (
        <ApprovalCard request={approval} disabled={!allowed || answeringApproval} onAnswer={(d) => void answer(d)} />
      )}
      {showPending && pending && (
        <PendingPanel
          key={pendingRequestFingerprint(pending)}
          sessionId={id}
          request={pending}
          allowed={allowed}
          supplementAllowed={allowed && interactive}
          onConfirm={(values) => answerPending(id, pending, { action: "confirm", values }, compressing, deps)}
          onCancel={() => answerPending(id, pending, { action: "cancel" }, compressing, deps)}
          onSupplement={() => void requestSupplement(id, compressing, deps)}
        />
      )}
      {sections.includes("attachments") && (
        <AttachmentSection
          records={shownAttachments}
          refreshing={props.attachmentsRefreshing}
          reprocessing={reprocessing}
          compressing={compressing}
          onReprocess={(record) => void reprocess(record)}
          onDismiss={dismiss}
        />
      )}
      {plan && <PlanSection plan={plan} tasks={tasks.data ?? EMPTY} currentTaskId={meta.data?.current_task_id ?? ""} />}
      {guidance.length > 0 && (
        <GuidanceSection
          items={guidance}
          resolveFileReferences={props.resolveFileReferences}
          onOpenFile={props.onOpenReferencedFile}
          onDelete={(guidanceId) => void deleteQueuedGuidance(id, guidanceId, compressing, deps)}
        />
      )}
    </div>
  );
}
