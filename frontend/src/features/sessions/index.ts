// Agent sessions: the channel client, the timeline model, the runtime store and the session
// workspace page with its composer. Other features use only what this file exports.
import { lazy } from "react";
import type { FeatureManifest } from "@orvane/business/manifest/feature-manifest";
import { joinDictionaries } from "./i18n/merge-dictionaries";

export type {
  AssistantBlock,
  AssistantTurnNode,
  FinalMessageBlock,
  ThinkingBlock,
  TimelineNode,
  ToolMessageNode,
  TimelineNodeId,
  ToolStatus,
  Translate,
  UserMessageNode,
} from "./timeline-node";
export { timelineNodeId } from "./timeline-node";
export type { ContentPart, ObservationRecord, SessionMessage, UsageRecord } from "./session-message";
export { cacheHitsReported, compareMessageIds } from "./session-message";
export type { PreviewPath } from "./session-preview-path";
export { normalisePreviewPath, previewFileName } from "./session-preview-path";
export type { ChunkedList } from "./chunked-list";
export type { SessionWorkspaceProps, WorkspaceSlots } from "./components/session-workspace";

const loadSessionWorkspace = () => import("./components/session-workspace");

/** The session workspace page (its own chunk): the frame's workspace view fills its layout with it. */
export const SessionWorkspace = lazy(() =>
  loadSessionWorkspace().then((module) => ({ default: module.SessionWorkspace })),
);

/**
 * Starts fetching the workspace's code before the frame first renders it (it is otherwise fetched
 * only then). A failed fetch is left to that render to report.
 */
export function preloadSessionWorkspace(): void {
  loadSessionWorkspace().catch(() => undefined);
}

export { prefetchSessionList } from "./api/list-sessions";

/** The session management page, with the texts of the session list, expert sessions and capabilities. */
export const sessionListManifest: FeatureManifest = {
  name: "session-list",
  routes: [
    { id: "app.session-list", path: "session-list", mount: "app", load: () => import("./routes/session-list-page") },
  ],
  dictionaries: {
    "zh-CN": () => import("./i18n/session-list/zh-CN"),
    "en-US": () => import("./i18n/session-list/en-US"),
  },
};

export const sessionsManifest: FeatureManifest = {
  name: "sessions",
  dictionaries: {
    "zh-CN": () =>
      joinDictionaries(
        import("./i18n/zh-CN"),
        import("./i18n/dock-zh-CN"),
        import("./i18n/notice-zh-CN"),
        import("./i18n/context-cache-zh-CN"),
      ),
    "en-US": () =>
      joinDictionaries(
        import("./i18n/en-US"),
        import("./i18n/dock-en-US"),
        import("./i18n/notice-en-US"),
        import("./i18n/context-cache-en-US"),
      ),
  },
  channelMessageTypes: [
    "client.auth_ack",
    "chat.notice",
    "chat.runtime",
    "session.runtime",
    "chat.guidance",
    "pending.request",
    "chat.stream_chunk",
    "session.sync_message",
    "session.sync_end",
    "chat.tool_call",
    "approval.request",
    "error",
  ],
};
