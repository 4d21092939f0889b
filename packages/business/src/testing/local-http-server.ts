// A small real HTTP server for tests of code that talks to the console
// server: each test declares replies per "METHOD /path" and reads back what
// arrived. Only for tests.
import { createServer, type IncomingHttpHeaders } from "node:http";
import type { AddressInfo } from "node:net";

export interface RecordedRequest {
  method: string;
  path: string;
  headers: IncomingHttpHeaders;
  body: string;
}

export interface Reply {
  status?: number;
  headers?: Record<string, string>;
  /** A string is sent as is; anything else as JSON. */
  body?: unknown;
  /** Holds the reply until this promise settles. */
  waitFor?: Promise<unknown>;
}

export type Responder = Reply | ((request: RecordedRequest) => Reply);

export interface LocalHttpServer {
  url: string;
  requests: RecordedRequest[];
  reply(route: string, responder: Responder): void;
  /** A fetch that sends page-relative addresses ("/api/v1/...") to this server. */
  fetch: typeof fetch;
  close(): Promise<void>;
}

export async function startLocalHttpServer(): Promise<LocalHttpServer> {
  const routes = new Map<string, Responder>();
  const requests: RecordedRequest[] = [];
  const server = createServer((req, res) => {
    const chunks: Buffer[] = [];
    req.on("data", (chunk: Buffer) => chunks.push(chunk));
    req.on("end", async () => {
      const recorded: RecordedRequest = {
        method: req.method ?? "GET",
        path: req.url ?? "/",
        headers: req.headers,
        body: Buffer.concat(chunks).toString("utf8"),
      };
      requests.push(recorded);
      const pathOnly = recorded.path.split("?")[0];
      const responder = routes.get(`${recorded.method} ${pathOnly}`);
      if (!responder) {
        res
          .writeHead(599, { "Content-Type": "text/plain" })
          .end(`no reply declared for ${recorded.method} ${pathOnly}`);
        return;
      }
      const reply = typeof responder === "function" ? responder(recorded) : responder;
      if (reply.waitFor) await reply.waitFor.catch(() => undefined);
      const body =
        reply.body === undefined ? "" : typeof reply.body === "string" ? reply.body : JSON.stringify(reply.body);
      const headers = {
        ...(reply.body !== undefined && typeof reply.body !== "string" ? { "Content-Type": "application/json" } : {}),
        ...reply.headers,
      };
      res.writeHead(reply.status ?? 200, headers).end(body);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return {
    url,
    requests,
    reply: (route, responder) => routes.set(route, responder),
    fetch: ((input: RequestInfo | URL, init?: RequestInit) =>
      globalThis.fetch(new URL(String(input), url), init)) as typeof fetch,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}

/** A Storage kept in memory, for tests that run outside a browser document. */
export function memoryStorage(): Storage {
  const items = new Map<string, string>();
  return {
    get length() {
      return items.size;
    },
    clear: () => items.clear(),
    getItem: (key) => items.get(key) ?? null,
    key: (index) => [...items.keys()][index] ?? null,
    removeItem: (key) => void items.delete(key),
    setItem: (key, value) => void items.set(key, String(value)),
  };
}
