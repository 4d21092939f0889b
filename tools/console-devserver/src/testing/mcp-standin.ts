// A tiny MCP server for tests of the probe: streamable HTTP at /mcp (JSON answers, a session id),
// the older SSE transport at /sse (+ /messages), an endpoint that never answers at /hang and one
// that refuses every call at /refuse. It records the Authorization and extra headers it saw.
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";

export interface McpStandIn {
  url: string;
  /** headers of every request, in order */
  seen: Record<string, string | string[] | undefined>[];
  close(): Promise<void>;
}

async function bodyOf(req: IncomingMessage): Promise<any> {
  const chunks: Buffer[] = [];
  for await (const chunk of req) chunks.push(chunk as Buffer);
  const text = Buffer.concat(chunks).toString("utf8");
  return text ? JSON.parse(text) : null;
}

function answer(message: { id?: unknown; method?: string }, tools: string[]): unknown {
  if (message.id === undefined) return null;
  if (message.method === "initialize")
    return { jsonrpc: "2.0", id: message.id, result: { protocolVersion: "2025-03-26", capabilities: { tools: {} }, serverInfo: { name: "stand-in", version: "1" } } };
  if (message.method === "tools/list")
    return { jsonrpc: "2.0", id: message.id, result: { tools: tools.map((name) => ({ name, inputSchema: { type: "object" } })) } };
  return { jsonrpc: "2.0", id: message.id, error: { code: -32601, message: "method not found" } };
}

export async function startMcpStandIn(tools: string[] = ["lookup_order", "create_ticket"]): Promise<McpStandIn> {
  const seen: McpStandIn["seen"] = [];
  const streams = new Map<string, ServerResponse>();
  const hanging = new Set<ServerResponse>();
  const server = createServer(async (req, res) => {
    seen.push({ ...req.headers });
    const url = new URL(req.url ?? "/", "http://stand-in");
    try {
      if (url.pathname === "/hang") {
        hanging.add(res);
        req.resume();
        return;
      }
      if (url.pathname === "/refuse") {
        res.writeHead(401, { "Content-Type": "text/plain" }).end("no");
        return;
      }
      if (url.pathname === "/mcp" && req.method === "POST") {
        const message = await bodyOf(req);
        const reply = answer(message, tools);
        if (reply === null) {
          res.writeHead(202).end();
          return;
        }
        res.writeHead(200, { "Content-Type": "application/json", "Mcp-Session-Id": "standin-session" }).end(JSON.stringify(reply));
        return;
      }
      if (url.pathname === "/sse" && req.method === "POST") {
        res.writeHead(405).end();
        return;
      }
      if (url.pathname === "/sse" && req.method === "GET") {
        const id = String(streams.size + 1);
        streams.set(id, res);
        res.writeHead(200, { "Content-Type": "text/event-stream", "Cache-Control": "no-cache" });
        res.write(`event: endpoint\ndata: /messages?session=${id}\n\n`);
        req.on("close", () => streams.delete(id));
        return;
      }
      if (url.pathname === "/messages" && req.method === "POST") {
        const stream = streams.get(url.searchParams.get("session") ?? "");
        if (!stream) {
          res.writeHead(404).end();
          return;
        }
        const reply = answer(await bodyOf(req), tools);
        res.writeHead(202).end();
        if (reply !== null) stream.write(`event: message\ndata: ${JSON.stringify(reply)}\n\n`);
        return;
      }
      res.writeHead(404).end();
    } catch {
      res.writeHead(400).end();
    }
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    seen,
    close: async () => {
      for (const res of [...hanging, ...streams.values()]) res.destroy();
      server.closeAllConnections();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };
}
