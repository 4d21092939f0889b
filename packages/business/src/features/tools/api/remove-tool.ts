// DELETE /tools/{toolId}: removes a tool projection the server marks as removable.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { segment } from "./tool-records";

export async function removeTool(toolId: string) {
  await consoleApi.requestJSON(`/tools/${segment(toolId)}`, undefined, "DELETE");
}

export function useRemoveTool() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: removeTool,
    onSuccess: (_result, toolId) => {
      client.removeQueries({ queryKey: consoleQueryKeys.toolDetail(toolId) });
      return Promise.all([
        client.invalidateQueries({ queryKey: consoleQueryKeys.tools().slice(0, 3) }),
        client.invalidateQueries({ queryKey: consoleQueryKeys.selectableTools() }),
      ]);
    },
  });
}
