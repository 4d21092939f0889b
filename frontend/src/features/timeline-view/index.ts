// Timeline view: draws a session's visible timeline nodes (messages, answers with
// their reasoning, tool calls and observations) in a scroll container that keeps
// only a window of nodes in the document.
//
//   const ref = useRef<TimelineViewHandle>(null);
//   <TimelineView
//     ref={ref}
//     nodes={visible}                      // ChunkedList<TimelineNode> or TimelineNode[]
//     sessionId={sessionId}
//     hasEarlier={cachedCount < total}
//     loadingEarlier={isFetchingEarlier}
//     onLoadEarlier={() => loadEarlierPage()}   // resolves to the number of messages loaded
//     deletableNodeId={deletable?.id ?? null}
//     onDeleteMessage={(node) => hideNode(node.id)}
//     onOpenFile={(path) => openPreview(mapToSessionFolder(path))}
//     followTail={followTail}
//     onFollowTailChange={setFollowTail}
//   />
//   {!followTail && <ScrollToLatestButton onClick={() => ref.current?.scrollToLatest()} />}
import type { FeatureManifest } from "@orvane/business/manifest/feature-manifest";

export type { TimelineNodeSeq, TimelineViewHandle, TimelineViewProps } from "./timeline-view-api";
export type { ResolvedFileReference, ResolveFileReferences } from "./file-references";
export { TimelineView } from "./timeline-view";
export { ScrollToLatestButton } from "./scroll-to-latest-button";
export { TIMELINE_WINDOW } from "./timeline-window";
export { useMarkdownReadyFor } from "./markdown-module";

export const timelineViewManifest: FeatureManifest = {
  name: "timeline-view",
  dictionaries: {
    "zh-CN": () => import("./i18n/zh-CN"),
    "en-US": () => import("./i18n/en-US"),
  },
};
