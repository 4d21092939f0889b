// The timeline's slice: the live (runtime) nodes of each session and the nodes the user hid.
// Changed only through `reduceTimeline`.
import type { TimelineNode } from "../timeline-node";
import { setOrRemove, sameFields, type BySession } from "./by-session";

export interface TimelineSlice {
  localTimelineNodesBySession: BySession<readonly TimelineNode[]>;
  deletedMessageIdsBySession: BySession<readonly string[]>;
}

export type TimelineAction =
  /** one of the runtime node operations of the timeline model, applied to the session's list */
  | { type: "nodes"; sessionId: string; change: (list: readonly TimelineNode[]) => readonly TimelineNode[] }
  | { type: "hide"; sessionId: string; nodeId: string }
  | { type: "clear-session"; sessionId: string }
  | { type: "drop"; sessionId: string; keepHidden: boolean };

export const emptyTimelineSlice = (): TimelineSlice => ({
  localTimelineNodesBySession: {},
  deletedMessageIdsBySession: {},
});

function withNodes(
  state: TimelineSlice,
  sessionId: string,
  change: (list: readonly TimelineNode[]) => readonly TimelineNode[],
): TimelineSlice {
  const list = state.localTimelineNodesBySession[sessionId] ?? [];
  const next = change(list);
  if (next === list) return state;
  return {
    ...state,
    localTimelineNodesBySession: setOrRemove(
      state.localTimelineNodesBySession,
      sessionId,
      next.length > 0 ? next : undefined,
    ),
  };
}

export function reduceTimeline(state: TimelineSlice, action: TimelineAction): TimelineSlice {
  switch (action.type) {
    case "nodes":
      return withNodes(state, action.sessionId, action.change);
    case "hide": {
      const hidden = state.deletedMessageIdsBySession[action.sessionId] ?? [];
      const next = hidden.includes(action.nodeId)
        ? state
        : {
            ...state,
            deletedMessageIdsBySession: setOrRemove(state.deletedMessageIdsBySession, action.sessionId, [
              ...hidden,
              action.nodeId,
            ]),
          };
      return withNodes(next, action.sessionId, (list) => {
        const kept = list.filter((node) => node.id !== action.nodeId);
        return kept.length === list.length ? list : kept;
      });
    }
    case "clear-session": {
      const hidden = state.deletedMessageIdsBySession[action.sessionId];
      const nodes = state.localTimelineNodesBySession[action.sessionId];
      return sameFields(state, {
        deletedMessageIdsBySession:
          !hidden || hidden.length > 0
            ? setOrRemove(state.deletedMessageIdsBySession, action.sessionId, [])
            : state.deletedMessageIdsBySession,
        localTimelineNodesBySession:
          !nodes || nodes.length > 0
            ? setOrRemove(state.localTimelineNodesBySession, action.sessionId, [])
            : state.localTimelineNodesBySession,
      });
    }
    case "drop":
      return sameFields(state, {
        localTimelineNodesBySession: setOrRemove(state.localTimelineNodesBySession, action.sessionId, undefined),
        deletedMessageIdsBySession: action.keepHidden
          ? state.deletedMessageIdsBySession
          : setOrRemove(state.deletedMessageIdsBySession, action.sessionId, undefined),
      });
  }
}
