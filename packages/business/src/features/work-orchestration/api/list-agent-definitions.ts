// GET /admin/agent-definitions: the definitions offered when an agent is added to a work group.
import { queryOptions } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { agentDefinitionSchema } from "../../agent-definitions";
import { nullableList, parseRecord } from "./work-group-records";

export async function listAgentDefinitions() {
  return parseRecord(nullableList(agentDefinitionSchema), await consoleApi.requestJSON("/admin/agent-definitions"));
}

export const agentDefinitionsQuery = () =>
  queryOptions({ queryKey: consoleQueryKeys.agentDefinitions(), queryFn: listAgentDefinitions });
