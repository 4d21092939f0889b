// GET /models: the model options a definition may name. Loaded only when a form asks for them.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { sessionQueryKeys } from "../../../query/session-query-keys";
import { parseRecord } from "../../../validation/record";
import { modelOptionListSchema } from "./agent-records";

export async function listModels() {
  return parseRecord(modelOptionListSchema, await consoleApi.requestJSON("/models"));
}

export const modelsQuery = () => queryOptions({ queryKey: sessionQueryKeys.models(), queryFn: listModels });

export const useModels = (enabled: boolean) => useQuery({ ...modelsQuery(), enabled });
