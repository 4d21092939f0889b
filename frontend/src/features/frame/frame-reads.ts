import { meStateQuery } from "@orvane/business/features/me";
import { pageQueryClient } from "@orvane/business/query/page-query-client";
import { prefetchSessionList } from "@/features/sessions";
import { isWorkspacePath } from "./frame-identity";

/**
 * Starts the reads the frame draws first at `pathname`, together, once the access token is known
 * to be valid: the user's state (every view of the frame reads it) and, at the workspace's
 * addresses, the session list, which the workspace would otherwise ask for only after its code
 * has arrived and rendered. The components that read them join these reads.
 */
export function startFrameReads(pathname: string): void {
  const client = pageQueryClient();
  void client.prefetchQuery(meStateQuery());
  if (isWorkspacePath(pathname)) prefetchSessionList(client);
}
