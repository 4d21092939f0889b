// The session workspace: the session chosen from the address, the page states, the toolbar, the
// timeline and the composer dock. The frame supplies the window-filling layout it fills.
import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useSearchParams } from "react-router";
import { useQueryClient } from "@tanstack/react-query";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { NO_SESSION, sessionIdFromAddress } from "@orvane/business/validation/ids";
import { Button } from "@orvane/business/ui/button";
import { FilePreviewDialog } from "@orvane/business/features/file-preview";
import { useMeState } from "@orvane/business/features/me";
import { EmptyState } from "@orvane/business/ui/empty-state";
import { whenIdle } from "@orvane/business/lib/when-idle";
import {
  ScrollToLatestButton,
  TimelineView,
  useMarkdownReadyFor,
  type TimelineViewHandle,
} from "@/features/timeline-view";
import { useSessionList } from "../api/list-sessions";
import { loadEarlierMessages, useSessionMessages } from "../api/session-messages";
import { useSessionAttachments } from "../api/session-attachments";
import { ChunkedList } from "../chunked-list";
import { isInteractive, isRealSessionId, selectSession, type SessionRecord } from "../model/session-record";
import { isRunningStatus, normaliseRuntimeStatus } from "../model/runtime-status";
import { sessionWorkingFolder } from "../model/session-files-path";
import { mergeLiveNodes, visibleNodes, type HistoryTimeline } from "../session-timeline-mapper";
import type { TimelineNode, UserMessageNode } from "../timeline-node";
import { readShowToolMessages, writeShowToolMessages } from "../session-storage";
import { sessionRuntimeStore } from "../workspace-store";
import { useSessionRuntimeStore } from "../use-session-runtime-store";
import { sessionDisplayName } from "../model/session-ref";
import { useDesktopNotices } from "../notifications/use-desktop-notices";
import { Composer } from "./composer";
import { ComposerDock } from "./dock/composer-dock";
import { useSessionFiles } from "./use-session-files";
import { SessionCapabilityButton } from "./capabilities/capability-button";
import { ContextCacheIndicator } from "./context-cache-indicator";
import { SessionSidebar } from "./sidebar/session-sidebar";
import { SessionToolbar } from "./session-toolbar";
import { useSelectionInAddress } from "./use-selection-in-address";
import { useWorkspaceController, useWorkspacePageState } from "./use-workspace-controller";

export interface WorkspaceSlots {
  sidebar: ReactNode;
  sidebarOpen: boolean;
  header: ReactNode;
  content: ReactNode;
}

export interface SessionWorkspaceProps {
  /** the frame's layout, filled with the workspace's parts */
  layout: (slots: WorkspaceSlots) => ReactNode;
  advancedEnabled: boolean;
}

// The files panel (its folder tree and upload) is closed at first: its code is fetched once the
// page is idle, so opening it shows no wait, and not before the workspace's first paint.
const loadFilesAside = () => import("./session-files-aside");
const SessionFilesAside = lazy(() => loadFilesAside().then((module) => ({ default: module.SessionFilesAside })));

const EMPTY_NODES: readonly TimelineNode[] = [];
const EMPTY_IDS: readonly string[] = [];

export function SessionWorkspace({ layout, advancedEnabled }: SessionWorkspaceProps) {
  const { t } = useConsoleLocale();
  const queryClient = useQueryClient();
  const [searchParams, setSearchParams] = useSearchParams();
  const wanted = sessionIdFromAddress(searchParams.get("sessionId"));
  const list = useSessionList();
  const sessions = useMemo(() => list.data ?? [], [list.data]);
  const selected = selectSession(sessions, wanted);
  const sessionId = selected?.id ?? NO_SESSION;
  const real = isRealSessionId(sessionId);
  // The context cache view is for users with the developer model flag.
  const developer = useMeState().data?.orvaneDevModel ?? false;

  const [composerFocus, setComposerFocus] = useState(0);
  const focusComposer = useCallback(() => setComposerFocus((n) => n + 1), []);
  const { controller, messages } = useWorkspaceController(sessions, focusComposer);
  const page = useWorkspacePageState(controller);

  const [sidebarOpen, setSidebarOpen] = useState(true);
  const [filesOpen, setFilesOpen] = useState(false);
  // A failed fetch is left to the panel's first render to report.
  useEffect(() => whenIdle(() => void loadFilesAside().catch(() => undefined)), []);
  const [showTools, setShowTools] = useState(readShowToolMessages);
  const [followTail, setFollowTail] = useState(true);
  const timelineRef = useRef<TimelineViewHandle>(null);

  // The selection: written into the address so a reload keeps it; the channel follows it.
  useSelectionInAddress(sessionId, real && !wanted);

  useEffect(() => {
    controller.select(sessionId);
    setFollowTail(true);
    setFilesOpen(false);
    sessionRuntimeStore.bumpComposerResetVersion();
  }, [controller, sessionId]);

  // A session that a newer list no longer holds was deleted elsewhere: its state goes with it.
  useEffect(() => {
    if (list.data) controller.sessionsListed(list.data.map((session) => session.id));
  }, [controller, list.data]);

  // A failed list is loaded again after 2.5 s.
  useEffect(() => {
    if (!list.isError || list.isFetching) return;
    const timer = setTimeout(() => void list.refetch(), 2500);
    return () => clearTimeout(timer);
  }, [list, list.isError, list.isFetching]);

  const openSession = useCallback(
    (id: string) =>
      setSearchParams((params) => {
        const next = new URLSearchParams(params);
        next.set("sessionId", id);
        return next;
      }),
    [setSearchParams],
  );

  const messagesQuery = useSessionMessages(sessionId, real, messages);
  const attachments = useSessionAttachments(sessionId, real);
  const history: HistoryTimeline | undefined = messagesQuery.data;

  const runtimeNodes = useSessionRuntimeStore((s) => s.localTimelineNodesBySession[sessionId] ?? EMPTY_NODES);
  const hiddenIds = useSessionRuntimeStore((s) => s.deletedMessageIdsBySession[sessionId] ?? EMPTY_IDS);
  const storeStatus = useSessionRuntimeStore((s) => s.runtimeStatusBySession[sessionId]);
  const compressingFlag = useSessionRuntimeStore((s) => !!s.contextCompressingSessions[sessionId]);
  const approval = useSessionRuntimeStore((s) => s.approvalRequestsBySession[sessionId]);
  const pending = useSessionRuntimeStore((s) => s.pendingRequestsBySession[sessionId]);
  const guidance = useSessionRuntimeStore((s) => s.queuedGuidanceBySession[sessionId]);
  const notices = useSessionRuntimeStore((s) => s.statusNoticesBySession[sessionId]);

  const status = storeStatus ?? normaliseRuntimeStatus(selected?.status ?? "");
  const running = isRunningStatus(status);
  const compressing = compressingFlag || status === "compressing";
  const awaitingUser = !!approval || !!pending || status === "finalizing" || status === "finalized";
  const archived = status === "archived" || selected?.status === "archived";
  useDesktopNotices({
    sessionId,
    title: selected ? sessionDisplayName(selected, t) || t("common.unnamedSession") : "",
    approval: approval ?? null,
    question: pending ?? null,
    running,
    waiting: status === "waiting_approval" || status === "waiting_pending",
    compressing,
    open: openSession,
  });

  const visible = useMemo(() => {
    const base = history ?? {
      messages: ChunkedList.empty(),
      nodes: ChunkedList.empty<TimelineNode>(),
      total: 0,
      userClientIds: new Map(),
    };
    const merged = mergeLiveNodes(base, runtimeNodes, hiddenIds);
    return visibleNodes(merged, advancedEnabled && showTools, sessionId, running, t);
  }, [history, runtimeNodes, hiddenIds, advancedEnabled, showTools, sessionId, running, t]);

  const allNodesCount = useMemo(() => (history?.nodes.length ?? 0) + runtimeNodes.length, [history, runtimeNodes]);

  const deletable = useMemo(() => {
    const last = visible.length > 0 ? visible.at(visible.length - 1) : undefined;
    if (!last || last.kind !== "user_message" || last.source !== "history" || running || awaitingUser) return null;
    const name = last.rawMessage.name;
    return name === "session.collaboration_request" || name === "session.notification" ? null : last;
  }, [visible, running, awaitingUser]);
  const answersReady = useMarkdownReadyFor(visible, sessionId);

  const [loadingEarlier, setLoadingEarlier] = useState(false);
  const onLoadEarlier = useCallback(async () => {
    setLoadingEarlier(true);
    try {
      return await loadEarlierMessages(sessionId, messages);
    } catch {
      return 0;
    } finally {
      setLoadingEarlier(false);
    }
  }, [sessionId, messages]);

  const files = useSessionFiles(sessionId, real);

  const toggleTools = (show: boolean) => {
    setShowTools(show);
    writeShowToolMessages(show);
  };

  const refreshLists = () => {
    sessionRuntimeStore.clearSessionRuntimeOverlays();
    void queryClient.invalidateQueries({ queryKey: sessionQueryKeys.list() });
  };

  // A deleted session leaves the runtime store; when it was open, the main session opens instead.
  const onSessionDeleted = (deleted: SessionRecord) => {
    controller.sessionRemoved(deleted.id);
    if (deleted.id !== sessionId) return;
    const rest = sessions.filter((s) => s.id !== deleted.id);
    const next = rest.find((s) => s.session_type === "main") ?? rest.find(isInteractive) ?? rest[0];
    if (next) openSession(next.id);
  };
  const sidebar = (
    <SessionSidebar
      sessions={sessions}
      selected={selected}
      onSelect={openSession}
      onDeleted={onSessionDeleted}
      creatingAllowed={!compressing}
      open={sidebarOpen}
      loading={list.isPending}
    />
  );
  const header = (
    <>
      <SessionToolbar
        session={selected}
        advancedEnabled={advancedEnabled}
        sidebarOpen={sidebarOpen}
        onToggleSidebar={() => setSidebarOpen((open) => !open)}
        showTools={showTools}
        onShowToolsChange={toggleTools}
        filesOpen={filesOpen}
        onToggleFiles={() => setFilesOpen((open) => !open)}
      />
      {developer && real && <ContextCacheIndicator sessionId={sessionId} />}
      <SessionCapabilityButton session={selected} advancedEnabled={advancedEnabled} compressing={compressing} />
    </>
  );

  let content: ReactNode;
  if (list.isPending) {
    content = <WorkspaceSkeleton />;
  } else if (list.isError && sessions.length === 0) {
    content = (
      <EmptyState
        className="h-full"
        title={t("sessions.empty.loadSessionsFailedTitle")}
        description={list.error?.message || t("sessions.empty.loadSessionsFailed")}
      >
        <Button variant="outline" onClick={refreshLists}>
          {t("common.refresh")}
        </Button>
      </EmptyState>
    );
  } else if (!sessions.some(isInteractive) && !selected) {
    content = (
      <EmptyState
        className="h-full"
        title={t("sessions.empty.interactiveEmptyTitle")}
        description={t("sessions.empty.interactiveEmptyDescription")}
      >
        <Button variant="outline" onClick={refreshLists}>
          {t("sessions.empty.refreshSession")}
        </Button>
      </EmptyState>
    );
  } else if (!selected) {
    content = (
      <EmptyState
        className="h-full"
        title={t("sessions.empty.selectSessionTitle")}
        description={t("sessions.empty.noSelection")}
      />
    );
  } else {
    const nothingYet = allNodesCount === 0 && !approval && !pending && !guidance?.length && !notices?.length;
    let timeline: ReactNode;
    if (real && !page.firstSyncEnded.has(sessionId) && nothingYet) {
      timeline = <TimelineSkeleton />;
    } else if (messagesQuery.isError && !history) {
      timeline = (
        <EmptyState
          className="h-full"
          title={t("sessions.empty.loadMessagesFailedTitle")}
          description={messagesQuery.error?.message}
        >
          <Button variant="outline" onClick={() => controller.reloadSession(sessionId)}>
            {t("common.refresh")}
          </Button>
        </EmptyState>
      );
    } else if (visible.length > 0 && !answersReady) {
      timeline = <TimelineSkeleton />;
    } else if (visible.length > 0) {
      timeline = (
        <TimelineView
          ref={timelineRef}
          className="h-full"
          nodes={visible}
          sessionId={sessionId}
          hasEarlier={!!history && history.messages.length < history.total}
          loadingEarlier={loadingEarlier}
          onLoadEarlier={onLoadEarlier}
          deletableNodeId={deletable?.id ?? null}
          onDeleteMessage={(node: UserMessageNode) => sessionRuntimeStore.hideUserMessage(sessionId, node.id)}
          onOpenFile={files.openFile}
          onDownloadFile={files.downloadFile}
          loadStoredFile={files.loadStoredFile}
          onOpenStoredFile={files.openStoredFile}
          resolveFileReferences={files.resolveFileReferences}
          followTail={followTail}
          onFollowTailChange={setFollowTail}
        />
      );
    } else if (allNodesCount > 0) {
      timeline = <EmptyState className="h-full" title={t("sessions.empty.hiddenToolsTitle")} />;
    } else {
      timeline = <SessionIntroduction session={selected} />;
    }
    content = (
      <div className="flex h-full min-h-0">
        <div className="flex min-w-0 flex-1 flex-col">
          <div className="relative min-h-0 flex-1" data-slot="session-timeline">
            {timeline}
            {!followTail && visible.length > 0 && (
              <div className="pointer-events-none absolute inset-x-0 bottom-3 flex justify-center">
                <div className="pointer-events-auto">
                  <ScrollToLatestButton onClick={() => timelineRef.current?.scrollToLatest()} />
                </div>
              </div>
            )}
          </div>
          <div className="shrink-0 px-4 pb-4">
            <div className="mx-auto w-full max-w-3xl">
              <ComposerDock
                session={selected}
                status={status}
                connectionFailing={page.connectionRetrying || list.isError}
                compressing={compressing}
                controller={controller}
                attachmentRecords={attachments.data ?? []}
                attachmentsRefreshing={attachments.isFetching}
                onOpenSession={openSession}
                resolveFileReferences={files.resolveFileReferences}
                onOpenReferencedFile={(file) => files.openStoredFile(file.fileId, file.name)}
              />
              <Composer
                session={selected}
                sessions={sessions}
                controller={controller}
                messages={messages}
                attachmentRecords={attachments.data ?? []}
                reloadAttachments={() => void attachments.refetch()}
                canSend={isInteractive(selected) && !archived}
                canRunCommands={real && !compressing}
                canInterrupt={running && !compressing}
                interrupting={page.interrupting.has(sessionId)}
                compressing={compressing}
                focusCounter={composerFocus}
                onOpenSession={openSession}
              />
            </div>
          </div>
        </div>
        {filesOpen && (
          <Suspense fallback={<FilesAsideSpace />}>
            <SessionFilesAside
              folder={sessionWorkingFolder(sessionId)}
              onOpenFile={files.openWorkspaceFile}
              onCollapse={() => setFilesOpen(false)}
            />
          </Suspense>
        )}
      </div>
    );
  }

  return (
    <>
      {layout({ sidebar, sidebarOpen, header, content })}
      <FilePreviewDialog
        open={!!files.preview}
        onOpenChange={(open) => !open && files.closePreview()}
        target={files.preview}
      />
    </>
  );
}

/** Keeps the panel's place while its code arrives, so the timeline does not jump. */
function FilesAsideSpace() {
  return (
    <div
      data-slot="session-files-pending"
      aria-busy="true"
      className="w-[19rem] shrink-0 border-l border-zinc-200 dark:border-zinc-800"
    />
  );
}

function SessionIntroduction({ session }: { session: SessionRecord }) {
  const { t } = useConsoleLocale();
  let lines: string[];
  if (session.session_type === "main") lines = [t("sessions.empty.mainLine1"), t("sessions.empty.mainLine2")];
  else if (session.session_type === "sub") {
    lines = [
      session.goal
        ? t("sessions.empty.subLineWithGoal", { name: session.name, goal: session.goal })
        : t("sessions.empty.subLine"),
      t("sessions.empty.subPrompt"),
    ];
  } else
    lines = [
      t("sessions.empty.genericLine", { name: session.name || t("common.current") }),
      t("sessions.empty.genericPrompt"),
    ];
  return (
    <div
      className="flex h-full flex-col items-center justify-center gap-2 p-6 text-center"
      data-slot="session-introduction"
    >
      <h2 className="text-lg font-semibold text-zinc-900 dark:text-zinc-100">{t("sessions.empty.startTitle")}</h2>
      {lines.map((line) => (
        <p key={line} className="max-w-md text-sm text-zinc-500 dark:text-zinc-400">
          {line}
        </p>
      ))}
    </div>
  );
}

const pulse = "animate-pulse rounded-md bg-zinc-100 dark:bg-zinc-800";

function TimelineSkeleton() {
  return (
    <div className="mx-auto flex w-full max-w-3xl flex-col gap-4 p-6" aria-busy="true" data-slot="timeline-skeleton">
      <div className={`${pulse} ml-auto h-10 w-1/2`} />
      <div className={`${pulse} h-24 w-3/4`} />
      <div className={`${pulse} ml-auto h-10 w-1/3`} />
    </div>
  );
}

function WorkspaceSkeleton() {
  return (
    <div className="flex h-full flex-col" aria-busy="true" data-slot="workspace-skeleton">
      <div className="flex-1">
        <TimelineSkeleton />
      </div>
      <div className="mx-auto mb-4 w-full max-w-3xl px-4">
        <div className={`${pulse} h-24 w-full`} />
      </div>
    </div>
  );
}
