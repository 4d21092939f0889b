import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { cleanup, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { consoleApi } from "@orvane/business/api/console-api";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { prefetchSessionList, useSessionList } from "./list-sessions";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

/** A server whose GET /sessions answers when `answer` is called; counts every request by path. */
function slowServer() {
  const calls: string[] = [];
  let answer!: () => void;
  const answered = new Promise<void>((resolve) => (answer = resolve));
  vi.spyOn(consoleApi, "requestJSON").mockImplementation(async (path: string) => {
    calls.push(path);
    await answered;
    return [{ id: "a1f", name: "", session_type: "main", can_delete: false }] as never;
  });
  return { calls, answer };
}

const withClient = (client: QueryClient) =>
  function Wrapper({ children }: { children: ReactNode }) {
    return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  };

describe("the session list started before the workspace renders", () => {
  it.each([
    { name: "still on its way", answerFirst: false },
    { name: "already answered", answerFirst: true },
  ])("the workspace's read joins it ($name): one request", async ({ answerFirst }) => {
    const server = slowServer();
    const client = new QueryClient({ defaultOptions: { queries: { retry: 0 } } });
    prefetchSessionList(client);
    if (answerFirst) {
      server.answer();
      await waitFor(() => expect(client.getQueryData(sessionQueryKeys.list())).toBeDefined());
    }
    const { result } = renderHook(() => useSessionList(), { wrapper: withClient(client) });
    server.answer();
    await waitFor(() => expect(result.current.data?.map((session) => session.id)).toEqual(["a1f"]));
    expect(server.calls).toEqual(["/sessions"]);
  });
});
