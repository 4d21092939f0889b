// The composer's slice: the guidance queued while the agent works, and the counter that
// remounts the composer empty. Changed only through `reduceComposer`.
import type { GuidanceItem } from "../channel-protocol";
import { setOrRemove, sameFields, type BySession } from "./by-session";

export interface ComposerSlice {
  queuedGuidanceBySession: BySession<readonly GuidanceItem[]>;
  composerResetVersion: number;
}

export type ComposerAction =
  | { type: "guidance"; sessionId: string; items: readonly GuidanceItem[] }
  | { type: "append-guidance"; sessionId: string; item: GuidanceItem }
  | { type: "remove-guidance"; sessionId: string; id: string }
  | { type: "bump-reset" }
  | { type: "drop"; sessionId: string };

export const emptyComposerSlice = (): ComposerSlice => ({ queuedGuidanceBySession: {}, composerResetVersion: 0 });

const orAbsent = (items: readonly GuidanceItem[]) => (items.length > 0 ? items : undefined);

export function reduceComposer(state: ComposerSlice, action: ComposerAction): ComposerSlice {
  const guidance = (sessionId: string, items: readonly GuidanceItem[] | undefined) =>
    sameFields(state, {
      ...state,
      queuedGuidanceBySession: setOrRemove(state.queuedGuidanceBySession, sessionId, items),
    });
  switch (action.type) {
    case "guidance":
      return guidance(action.sessionId, orAbsent(action.items));
    case "append-guidance":
      return guidance(action.sessionId, [...(state.queuedGuidanceBySession[action.sessionId] ?? []), action.item]);
    case "remove-guidance": {
      const items = state.queuedGuidanceBySession[action.sessionId];
      if (!items || !items.some((item) => item.id === action.id)) return state;
      return guidance(action.sessionId, orAbsent(items.filter((item) => item.id !== action.id)));
    }
    case "bump-reset":
      return { ...state, composerResetVersion: state.composerResetVersion + 1 };
    case "drop":
      return guidance(action.sessionId, undefined);
  }
}
