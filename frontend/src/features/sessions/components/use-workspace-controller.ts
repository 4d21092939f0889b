// Builds the page's workspace controller over the page's channel client, runtime store and query
// cache, and keeps it listening while the workspace is mounted.
import { NO_SESSION } from "@orvane/business/validation/ids";
import { useEffect, useMemo, useRef, useSyncExternalStore } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { getChannelClient } from "../channel-ws.client";
import { refreshSessionPages } from "../api/list-session-pages";
import { createMessageCache, type MessageCache } from "../model/message-cache";
import type { SessionRecord } from "../model/session-record";
import { WorkspaceController } from "../model/workspace-controller";
import { sessionRuntimeStore } from "../workspace-store";

export interface WorkspaceControllerHandle {
  controller: WorkspaceController;
  messages: MessageCache;
}

export function useWorkspaceController(
  sessions: readonly SessionRecord[],
  focusComposer: () => void,
): WorkspaceControllerHandle {
  const { t } = useConsoleLocale();
  const queryClient = useQueryClient();
  const latest = useRef({ sessions, focusComposer, t });
  latest.current = { sessions, focusComposer, t };

  const handle = useMemo(() => {
    const translate = (key: string, options?: Record<string, unknown>) => latest.current.t(key, options);
    const messages = createMessageCache(queryClient, translate);
    const find = (id: string) => latest.current.sessions.find((s) => s.id === id);
    const controller = new WorkspaceController({
      channel: getChannelClient(),
      store: sessionRuntimeStore,
      messages,
      t: translate,
      refreshSessionLists: () => {
        // Marked stale without cancelling a load in flight.
        void queryClient.invalidateQueries({ queryKey: sessionQueryKeys.list() }, { cancelRefetch: false });
        void refreshSessionPages(queryClient, { cancelRefetch: false });
      },
      refreshPlanState: (sessionId) => {
        void queryClient.invalidateQueries({
          queryKey: sessionId ? sessionQueryKeys.sessionPlanState(sessionId) : sessionQueryKeys.planState(),
        });
        if (sessionId) void queryClient.invalidateQueries({ queryKey: sessionQueryKeys.meta(sessionId) });
      },
      recordStatus: (id) => find(id)?.status ?? "",
      parentSessionId: (id) => find(id)?.parent_session_id ?? NO_SESSION,
      focusComposer: () => latest.current.focusComposer(),
    });
    return { controller, messages };
  }, [queryClient]);

  useEffect(() => handle.controller.mount(), [handle]);

  useEffect(() => {
    const onVisible = () => {
      if (document.visibilityState === "visible") handle.controller.pageShown();
    };
    document.addEventListener("visibilitychange", onVisible);
    return () => document.removeEventListener("visibilitychange", onVisible);
  }, [handle]);

  return handle;
}

export function useWorkspacePageState(controller: WorkspaceController) {
  return useSyncExternalStore(controller.subscribe, controller.getState, controller.getState);
}
