// What a change of MCP servers makes stale. My servers: the server list, every personal tool list,
// the selectable tools and the session capability tools. Global servers (administrators): their
// list, the global tool catalogue (with its details) and the selectable tools.
import type { QueryClient } from "@tanstack/react-query";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { sessionQueryKeys } from "../../../query/session-query-keys";

export function invalidateAfterMcpChange(client: QueryClient) {
  return Promise.all([
    client.invalidateQueries({ queryKey: consoleQueryKeys.userMCPServers() }),
    client.invalidateQueries({ queryKey: consoleQueryKeys.tools().slice(0, 3) }),
    client.invalidateQueries({ queryKey: consoleQueryKeys.selectableTools() }),
    client.invalidateQueries({ queryKey: sessionQueryKeys.capabilityTools() }),
  ]);
}

export function invalidateAfterGlobalMcpChange(client: QueryClient) {
  return Promise.all([
    client.invalidateQueries({ queryKey: consoleQueryKeys.adminMCPServers() }),
    client.invalidateQueries({ queryKey: consoleQueryKeys.adminTools() }),
    client.invalidateQueries({ queryKey: consoleQueryKeys.selectableTools() }),
  ]);
}
