// The requests slice: the approval request and the question the agent waits on, per session.
// Changed only through `reduceRequests`.
import type { ApprovalRequest, PendingRequest } from "../channel-protocol";
import { setOrRemove, sameFields, type BySession } from "./by-session";

export interface RequestsSlice {
  approvalRequestsBySession: BySession<ApprovalRequest>;
  pendingRequestsBySession: BySession<PendingRequest>;
}

export type RequestsAction =
  | { type: "approval"; sessionId: string; request: ApprovalRequest | null }
  | { type: "pending"; sessionId: string; request: PendingRequest | null }
  | { type: "drop"; sessionId: string };

export const emptyRequestsSlice = (): RequestsSlice => ({
  approvalRequestsBySession: {},
  pendingRequestsBySession: {},
});

export function reduceRequests(state: RequestsSlice, action: RequestsAction): RequestsSlice {
  switch (action.type) {
    case "approval":
      return sameFields(state, {
        ...state,
        approvalRequestsBySession: setOrRemove(
          state.approvalRequestsBySession,
          action.sessionId,
          action.request ?? undefined,
        ),
      });
    case "pending":
      return sameFields(state, {
        ...state,
        pendingRequestsBySession: setOrRemove(
          state.pendingRequestsBySession,
          action.sessionId,
          action.request ?? undefined,
        ),
      });
    case "drop":
      return sameFields(state, {
        approvalRequestsBySession: setOrRemove(state.approvalRequestsBySession, action.sessionId, undefined),
        pendingRequestsBySession: setOrRemove(state.pendingRequestsBySession, action.sessionId, undefined),
      });
  }
}
