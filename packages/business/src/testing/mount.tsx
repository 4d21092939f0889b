// Mounting a page for a component test: a container in the document, the page inside the query
// client it reads from, and taking all of it down again after the test.
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { act, type ReactNode } from "react";
import { createRoot } from "react-dom/client";
import { createConsoleQueryClient } from "../query/query-client";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface Mounted {
  container: HTMLDivElement;
  client: QueryClient;
  /** Unmounts the page, removes its container and empties the client. */
  unmount(): void;
}

/** Renders `page` (inside `client`, a fresh console query client by default) and waits for the first render. */
export async function mountPage(
  page: ReactNode,
  client: QueryClient = createConsoleQueryClient(() => undefined),
): Promise<Mounted> {
  const container = document.createElement("div");
  document.body.append(container);
  const root = createRoot(container);
  await act(async () => root.render(<QueryClientProvider client={client}>{page}</QueryClientProvider>));
  return {
    container,
    client,
    unmount() {
      act(() => root.unmount());
      container.remove();
      client.clear();
    },
  };
}
