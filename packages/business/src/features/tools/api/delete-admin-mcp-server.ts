// DELETE /admin/config/mcp/{name}: removes a global MCP server.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { consoleApi } from "../../../api/console-api";
import { invalidateAfterGlobalMcpChange } from "./invalidate-mcp";
import { segment } from "./tool-records";

export async function deleteAdminMcpServer(name: string) {
  await consoleApi.requestJSON(`/admin/config/mcp/${segment(name)}`, undefined, "DELETE");
}

export function useDeleteAdminMcpServer() {
  const client = useQueryClient();
  return useMutation({ mutationFn: deleteAdminMcpServer, onSuccess: () => invalidateAfterGlobalMcpChange(client) });
}
