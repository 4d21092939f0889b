// DELETE /admin/tools/{toolId}: removes a tool from the global catalogue, for every user.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { segment } from "./tool-records";

export async function removeAdminTool(toolId: string) {
  await consoleApi.requestJSON(`/admin/tools/${segment(toolId)}`, undefined, "DELETE");
}

export function useRemoveAdminTool() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: removeAdminTool,
    onSuccess: (_result, toolId) => {
      // The removed tool's detail is gone on the server: dropped, not read again.
      client.removeQueries({ queryKey: consoleQueryKeys.adminToolDetail(toolId) });
      return Promise.all([
        client.invalidateQueries({ queryKey: consoleQueryKeys.adminTools() }),
        client.invalidateQueries({ queryKey: consoleQueryKeys.selectableTools() }),
      ]);
    },
  });
}
