// GET /triggers: the user's triggers.
import { queryOptions, useQuery } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { parseRecord } from "../../../validation/record";
import { triggerListSchema } from "./trigger-records";

export async function listTriggers() {
  return parseRecord(triggerListSchema, await consoleApi.requestJSON("/triggers"));
}

export const triggerListQuery = () => queryOptions({ queryKey: consoleQueryKeys.triggerList(), queryFn: listTriggers });

export const useTriggerList = () => useQuery(triggerListQuery());
