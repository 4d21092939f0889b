// DELETE /tools/mcp/{name}.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { invalidateAfterMcpChange } from "./invalidate-mcp";
import { segment } from "./tool-records";

export async function deleteMcpServer(name: string) {
  await consoleApi.requestJSON(`/tools/mcp/${segment(name)}`, undefined, "DELETE");
}

export function useDeleteMcpServer() {
  const client = useQueryClient();
  return useMutation({ mutationFn: deleteMcpServer, onSuccess: () => invalidateAfterMcpChange(client) });
}
