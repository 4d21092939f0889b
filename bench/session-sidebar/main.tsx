// Benchmark page for the session sidebar: window.sidebarBench.draw(kind, count) mounts either the
// sidebar (virtual rows) or a plain list drawing a row per session, with every page of the list
// already loaded, and reports the rows in the document and the time to the next frame;
// window.sidebarBench.rename() lays a list answer with one session renamed over the cache (as a
// refetch after a live change does) and reports how many session rows rendered.
import { QueryClient, QueryClientProvider, type InfiniteData } from "@tanstack/react-query";
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import { ConsoleLocaleProvider, type ConsoleLocaleDeps } from "../../packages/business/src/i18n/console-locale-provider";
import { sessionQueryKeys } from "../../packages/business/src/query/session-query-keys";
import type { SessionPage } from "../../frontend/src/features/sessions/api/list-session-pages";
import { SessionSidebar } from "../../frontend/src/features/sessions/components/sidebar/session-sidebar";
import { SessionRow, rowRenderProbe, type SessionRowActions } from "../../frontend/src/features/sessions/components/sidebar/session-row";
import { sessionRecordSchema, type SessionRecord } from "../../frontend/src/features/sessions/model/session-record";
import "./page.css";

const signedOut: ConsoleLocaleDeps = {
  auth: { hasSession: () => false, subscribe: () => () => undefined },
  readPreference: () => Promise.reject(new Error("not used")),
  savePreference: () => Promise.reject(new Error("not used")),
};

const PAGE_SIZE = 20;
const wire = (i: number, name = `Session ${i}`) => ({
  id: `a${i.toString(16).padStart(6, "0")}`,
  name,
  session_type: i === 0 ? "main" : "sub",
  purpose: i % 10 === 1 ? "project" : "",
  parent_session_id: i % 10 === 1 && i > 10 ? `a${(i - 10).toString(16).padStart(6, "0")}` : "",
  can_delete: i !== 0,
  status: "idle",
});

function pagesOf(count: number, renamed = -1): InfiniteData<SessionPage> {
  const pages: SessionPage[] = [];
  for (let start = 0; start < count; start += PAGE_SIZE) {
    const items = [];
    for (let i = start; i < Math.min(count, start + PAGE_SIZE); i++)
      items.push(sessionRecordSchema.parse(wire(i, i === renamed ? `Renamed ${i}` : `Session ${i}`)));
    pages.push({ items, page: start / PAGE_SIZE + 1, page_size: PAGE_SIZE, total: count });
  }
  return { pages, pageParams: pages.map((p) => p.page) };
}

const noActions: SessionRowActions = { select() {}, openMenu() {}, toggleFolder() {}, createInProject() {} };

function PlainList({ sessions }: { sessions: SessionRecord[] }) {
  return (
    <div style={{ height: "80vh", overflow: "auto" }}>
      {sessions.map((session) => (
        <div key={session.id} style={{ height: 32 }}>
          <SessionRow session={session} group="session" selected={false} depth={0} actions={noActions} />
        </div>
      ))}
    </div>
  );
}

let root: Root | null = null;
let client: QueryClient | null = null;
let count = 0;
const host = document.getElementById("root")!;

declare global {
  interface Window {
    sidebarBench: {
      draw(kind: "sidebar" | "plain", count: number): Promise<{ rows: number; listed: number; ms: number }>;
      rename(index: number): Promise<{ renders: number; shown: boolean }>;
    };
  }
}

const frame = () => new Promise((done) => requestAnimationFrame(() => done(null)));

window.sidebarBench = {
  async draw(kind, n) {
    root?.unmount();
    host.replaceChildren();
    root = createRoot(host);
    count = n;
    client = new QueryClient({ defaultOptions: { queries: { staleTime: Infinity, retry: false } } });
    const data = pagesOf(n);
    client.setQueryData(sessionQueryKeys.pageInfinite("", PAGE_SIZE), data);
    const all = data.pages.flatMap((p) => p.items);
    const main = all[0];
    const start = performance.now();
    flushSync(() =>
      root!.render(
        <QueryClientProvider client={client!}>
          <ConsoleLocaleProvider deps={signedOut}>
            <div style={{ height: "80vh", width: 320 }} className="flex flex-col">
              {kind === "plain" ? (
                <PlainList sessions={all} />
              ) : (
                <SessionSidebar
                  sessions={[main]}
                  selected={main}
                  onSelect={() => {}}
                  onDeleted={() => {}}
                  creatingAllowed
                  open
                  loading={false}
                />
              )}
            </div>
          </ConsoleLocaleProvider>
        </QueryClientProvider>,
      ),
    );
    for (let i = 0; i < 50 && !host.querySelector("[data-slot=session-row]"); i++) await frame();
    await frame();
    const ms = performance.now() - start;
    const list = host.querySelector("[role=list]");
    return {
      rows: host.querySelectorAll("[data-slot=session-row]").length,
      listed: Number(list?.getAttribute("data-row-count") ?? host.querySelectorAll("[data-slot=session-row]").length),
      ms,
    };
  },
  async rename(index) {
    rowRenderProbe.count = 0;
    client!.setQueryData(sessionQueryKeys.pageInfinite("", PAGE_SIZE), pagesOf(count, index));
    await frame();
    await frame();
    return { renders: rowRenderProbe.count, shown: host.textContent?.includes(`Renamed ${index}`) ?? false };
  },
};
document.body.dataset.ready = "true";
