// GET /sessions, for the editor's session picker only (loaded once the picker is opened).
import { queryOptions, useQuery } from "@tanstack/react-query";
import { z } from "zod";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { openRecord, parseRecord, text } from "../../../validation/record";

const sessionChoiceSchema = openRecord({ id: z.string(), name: text(), session_type: text() });
export type SessionChoice = z.output<typeof sessionChoiceSchema>;

const sessionChoicesSchema = z
  .array(sessionChoiceSchema)
  .nullish()
  .transform((items) => (items ?? []).filter((s) => s.id !== ""));

export async function listSessionChoices(): Promise<SessionChoice[]> {
  return parseRecord(sessionChoicesSchema, await consoleApi.requestJSON("/sessions"));
}

export const sessionChoicesQuery = () =>
  queryOptions({ queryKey: consoleQueryKeys.triggerSessions(), queryFn: listSessionChoices });

export const useSessionChoices = (enabled: boolean) => useQuery({ ...sessionChoicesQuery(), enabled });
