// POST /sessions/{id}/expert-sessions: a new session run by an expert under a parent session.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "@orvane/business/api/console-api";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { sessionRecordSchema, type SessionRecord } from "../model/session-record";
import { refreshSessionPages } from "./list-session-pages";

export type ExpertSessionPurpose = "" | "project";

export interface ExpertSessionRequest {
  parentId: string;
  expertId: string;
  name: string;
  /** absent: the field is not sent */
  purpose?: ExpertSessionPurpose;
}

export async function createExpertSession(request: ExpertSessionRequest): Promise<SessionRecord> {
  const body: Record<string, string> = { agent_definition_id: request.expertId, name: request.name.trim() };
  if (request.purpose !== undefined) body.purpose = request.purpose;
  return sessionRecordSchema.parse(
    await consoleApi.requestJSON(`/sessions/${encodeURIComponent(request.parentId)}/expert-sessions`, body, "POST"),
  );
}

/** Creates; afterwards the session list and every paged list are fetched again. */
export function useCreateExpertSession() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: createExpertSession,
    onSuccess: async () => {
      await Promise.all([
        queryClient.invalidateQueries({ queryKey: sessionQueryKeys.list() }),
        refreshSessionPages(queryClient),
      ]);
    },
  });
}
