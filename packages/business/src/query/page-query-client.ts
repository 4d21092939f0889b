// The page's one query client. A route's loader runs before the first render, so a read it starts
// must land in the same cache the components read later: the client is made on first use here, not
// inside the component tree.
import type { QueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { createConsoleQueryClient } from "./query-client";

let client: QueryClient | null = null;

/** The page's query client (failing reads and changes are shown as error toasts). */
export function pageQueryClient(): QueryClient {
  client ??= createConsoleQueryClient((text) => toast.error(text));
  return client;
}
