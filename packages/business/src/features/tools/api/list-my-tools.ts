// GET /users/{userId}/tools: the signed-in user's tools (disabled until the user id is known).
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { segment, toolListSchema } from "./tool-records";

export async function listMyTools(userId: string) {
  return parseRecord(toolListSchema, await consoleApi.requestJSON(`/users/${segment(userId)}/tools`));
}

export const myToolsQuery = (userId: string) =>
  queryOptions({
    queryKey: consoleQueryKeys.tools(userId),
    queryFn: () => listMyTools(userId),
    enabled: userId !== "",
  });

export const useMyTools = (userId: string, enabled = true) =>
  useQuery({ ...myToolsQuery(userId), enabled: enabled && userId !== "" });
