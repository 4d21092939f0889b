import { InfiniteQueryObserver, QueryClient } from "@tanstack/react-query";
import { afterEach, describe, expect, it, vi } from "vitest";
import { consoleApi } from "@orvane/business/api/console-api";
import { refreshSessionPages, sessionPagesQuery, SIDEBAR_PAGE_SIZE } from "./list-session-pages";

/** A server holding `names` (newest first) that answers GET /sessions/page and counts the calls. */
function pagedServer(names: string[]) {
  const calls: number[] = [];
  vi.spyOn(consoleApi, "requestJSON").mockImplementation(async (path: string) => {
    const params = new URL(path, "http://x").searchParams;
    const page = Number(params.get("page"));
    const size = Number(params.get("page_size"));
    calls.push(page);
    const items = names
      .slice((page - 1) * size, page * size)
      .map((name) => ({ id: `a${name.replace(/\D/g, "")}f`, name, session_type: "sub", can_delete: true }));
    return { items, page, page_size: size, total: names.length } as never;
  });
  return { calls, names };
}

afterEach(() => vi.restoreAllMocks());

async function loadAll(client: QueryClient, observer: InfiniteQueryObserver<never>) {
  await client.fetchInfiniteQuery(sessionPagesQuery(""));
  while (observer.getCurrentResult().hasNextPage) await observer.fetchNextPage();
}

const shownNames = (observer: InfiniteQueryObserver<never>) =>
  (observer.getCurrentResult().data as unknown as { pages: { items: { name: string }[] }[] }).pages.flatMap((page) =>
    page.items.map((item) => item.name),
  );

describe("refreshing the sidebar's endless list", () => {
  it("with 2,000 sessions loaded, reloads the first page only and shows the server's current list", async () => {
    const server = pagedServer(Array.from({ length: 2000 }, (_, i) => `Session ${i + 1}`));
    const client = new QueryClient({ defaultOptions: { queries: { retry: 0 } } });
    const observer = new InfiniteQueryObserver(
      client,
      sessionPagesQuery(""),
    ) as unknown as InfiniteQueryObserver<never>;
    const stop = observer.subscribe(() => {});
    await loadAll(client, observer);
    expect(server.calls).toHaveLength(2000 / SIDEBAR_PAGE_SIZE);
    expect(shownNames(observer)).toHaveLength(2000);

    // Meanwhile a session was deleted and another one started at the top.
    server.names.splice(4, 1);
    server.names.unshift("Session new");
    server.calls.length = 0;
    await refreshSessionPages(client);
    expect(server.calls).toEqual([1]);
    expect(shownNames(observer).slice(0, 6)).toEqual([
      "Session new",
      "Session 1",
      "Session 2",
      "Session 3",
      "Session 4",
      "Session 6",
    ]);
    expect(shownNames(observer)).toHaveLength(SIDEBAR_PAGE_SIZE);

    // Scrolling on goes on from the second page of the current list.
    await observer.fetchNextPage();
    expect(server.calls).toEqual([1, 2]);
    expect(shownNames(observer)[SIDEBAR_PAGE_SIZE]).toBe("Session 21");
    expect(new Set(shownNames(observer)).size).toBe(2 * SIDEBAR_PAGE_SIZE);
    stop();
  });

  it("a list of one page reloads that page, and a list never loaded is left alone", async () => {
    const server = pagedServer(["Session 1", "Session 2"]);
    const client = new QueryClient({ defaultOptions: { queries: { retry: 0 } } });
    const observer = new InfiniteQueryObserver(
      client,
      sessionPagesQuery(""),
    ) as unknown as InfiniteQueryObserver<never>;
    await refreshSessionPages(client);
    expect(server.calls).toEqual([]);
    const stop = observer.subscribe(() => {});
    await loadAll(client, observer);
    server.names[0] = "Renamed";
    await refreshSessionPages(client);
    expect(server.calls).toEqual([1, 1]);
    expect(shownNames(observer)).toEqual(["Renamed", "Session 2"]);
    stop();
  });
});
