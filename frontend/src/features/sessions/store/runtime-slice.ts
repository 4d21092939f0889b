// The workspace's slice: the runtime status the channel reports, the last round's outcome, and
// whether the agent is working or compressing. Changed only through `reduceRuntime`.
import { setOrRemove, sameFields, type BySession } from "./by-session";

export interface RuntimeSlice {
  runtimeStatusBySession: BySession<string>;
  lastRoundStatusBySession: BySession<string>;
  processingSessions: BySession<true>;
  contextCompressingSessions: BySession<true>;
}

export type RuntimeAction =
  | { type: "status"; sessionId: string; status: string }
  | { type: "session-status"; sessionId: string; status: string; lastRoundStatus: string }
  | { type: "processing"; sessionId: string; on: boolean }
  | { type: "compressing"; sessionId: string; on: boolean }
  | { type: "clear-overlays" }
  | { type: "drop"; sessionId: string };

export const emptyRuntimeSlice = (): RuntimeSlice => ({
  runtimeStatusBySession: {},
  lastRoundStatusBySession: {},
  processingSessions: {},
  contextCompressingSessions: {},
});

export function reduceRuntime(state: RuntimeSlice, action: RuntimeAction): RuntimeSlice {
  switch (action.type) {
    case "status":
      return sameFields(state, {
        ...state,
        runtimeStatusBySession: setOrRemove(state.runtimeStatusBySession, action.sessionId, action.status || undefined),
      });
    case "session-status":
      return sameFields(state, {
        ...state,
        runtimeStatusBySession: setOrRemove(state.runtimeStatusBySession, action.sessionId, action.status),
        lastRoundStatusBySession: setOrRemove(state.lastRoundStatusBySession, action.sessionId, action.lastRoundStatus),
      });
    case "processing":
      return sameFields(state, {
        ...state,
        processingSessions: setOrRemove(state.processingSessions, action.sessionId, action.on ? true : undefined),
      });
    case "compressing":
      return sameFields(state, {
        ...state,
        contextCompressingSessions: setOrRemove(
          state.contextCompressingSessions,
          action.sessionId,
          action.on ? true : undefined,
        ),
      });
    case "clear-overlays":
      return sameFields(state, {
        ...state,
        runtimeStatusBySession: Object.keys(state.runtimeStatusBySession).length ? {} : state.runtimeStatusBySession,
        lastRoundStatusBySession: Object.keys(state.lastRoundStatusBySession).length
          ? {}
          : state.lastRoundStatusBySession,
      });
    case "drop":
      return sameFields(state, {
        runtimeStatusBySession: setOrRemove(state.runtimeStatusBySession, action.sessionId, undefined),
        lastRoundStatusBySession: setOrRemove(state.lastRoundStatusBySession, action.sessionId, undefined),
        processingSessions: setOrRemove(state.processingSessions, action.sessionId, undefined),
        contextCompressingSessions: setOrRemove(state.contextCompressingSessions, action.sessionId, undefined),
      });
  }
}
