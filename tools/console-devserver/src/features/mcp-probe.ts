// A minimal MCP client for the probe: tries the streamable HTTP transport (POST JSON-RPC, answers as
// JSON or as an event stream) and falls back to the older SSE transport (GET an event stream that
// names the message endpoint). It initialises, lists the tools and stops, within one time limit.
// Only the endpoint, the API key and the headers of the configuration are used; nothing is run.

export interface McpTarget {
  endpoint: string;
  api_key: string;
  headers: Record<string, string>;
}

export interface ProbeResult {
  protocol: "streamable_http" | "sse";
  tool_count: number;
  tool_names: string[];
}

export class ProbeError extends Error {}

const MAX_ANSWER_BYTES = 4 * 1024 * 1024;
const PROTOCOL_VERSION = "2025-03-26";

function requestHeaders(target: McpTarget, extra: Record<string, string> = {}): Record<string, string> {
  const headers: Record<string, string> = { ...target.headers, ...extra };
  if (target.api_key) headers.Authorization = `Bearer ${target.api_key}`;
  return headers;
}

const initialize = { jsonrpc: "2.0", id: 1, method: "initialize", params: { protocolVersion: PROTOCOL_VERSION, capabilities: {}, clientInfo: { name: "console-devserver-probe", version: "1" } } };
const initialized = { jsonrpc: "2.0", method: "notifications/initialized" };
const listTools = { jsonrpc: "2.0", id: 2, method: "tools/list", params: {} };

/** Reads server-sent events from a response body, calling `onEvent` for each, until it returns true. */
async function readEvents(res: Response, onEvent: (event: string, data: string) => boolean | void): Promise<void> {
  if (!res.body) throw new ProbeError("the server answered without a body");
  const reader = res.body.getReader();
  const decoder = new TextDecoder();
  let buffer = "";
  let total = 0;
  try {
    for (;;) {
      const { value, done } = await reader.read();
      if (done) return;
      total += value.byteLength;
      if (total > MAX_ANSWER_BYTES) throw new ProbeError("the server's answer is too large");
      buffer += decoder.decode(value, { stream: true }).replace(/\r\n?/g, "\n");
      let end: number;
      while ((end = buffer.indexOf("\n\n")) >= 0) {
        const block = buffer.slice(0, end);
        buffer = buffer.slice(end + 2);
        let event = "message";
        const data: string[] = [];
        for (const line of block.split("\n")) {
          if (line.startsWith("event:")) event = line.slice(6).trim();
          else if (line.startsWith("data:")) data.push(line.slice(5).replace(/^ /, ""));
        }
        if (data.length && onEvent(event, data.join("\n"))) return;
      }
    }
  } finally {
    await reader.cancel().catch(() => {});
  }
}

function rpcResult(message: unknown, id: number): Record<string, unknown> | null {
  if (typeof message !== "object" || message === null) return null;
  const m = message as Record<string, unknown>;
  if (m.id !== id) return null;
  if (m.error) throw new ProbeError(`the server refused the call: ${String((m.error as { message?: unknown }).message ?? "error")}`);
  return (m.result ?? {}) as Record<string, unknown>;
}

async function rpcAnswer(res: Response, id: number): Promise<Record<string, unknown>> {
  if (!res.ok) throw new ProbeError(`the server answered HTTP ${res.status}`);
  const type = res.headers.get("content-type") ?? "";
  if (type.includes("text/event-stream")) {
    let result: Record<string, unknown> | null = null;
    await readEvents(res, (_event, data) => {
      try {
        result = rpcResult(JSON.parse(data), id);
      } catch (err) {
        if (err instanceof ProbeError) throw err;
      }
      return result !== null;
    });
    if (!result) throw new ProbeError("the server's event stream ended without an answer");
    return result;
  }
  const text = await res.text();
  if (text.length > MAX_ANSWER_BYTES) throw new ProbeError("the server's answer is too large");
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    throw new ProbeError("the server's answer is not JSON-RPC");
  }
  const result = rpcResult(Array.isArray(parsed) ? parsed.find((m) => (m as { id?: unknown })?.id === id) : parsed, id);
  if (!result) throw new ProbeError("the server's answer is not JSON-RPC");
  return result;
}

function toolNames(result: Record<string, unknown>): string[] {
  const tools = Array.isArray(result.tools) ? result.tools : [];
  return tools.map((t) => (typeof t === "object" && t !== null ? String((t as { name?: unknown }).name ?? "") : "")).filter(Boolean);
}

async function streamableHttp(target: McpTarget, signal: AbortSignal): Promise<ProbeResult | null> {
  const post = (body: unknown, session: string | null) =>
    fetch(target.endpoint, {
      method: "POST",
      signal,
      headers: requestHeaders(target, {
        "Content-Type": "application/json",
        Accept: "application/json, text/event-stream",
        ...(session ? { "Mcp-Session-Id": session } : {}),
      }),
      body: JSON.stringify(body),
    });
  const first = await post(initialize, null);
  // 404 and 405 mean the endpoint speaks no streamable HTTP: the caller tries SSE.
  if (first.status === 404 || first.status === 405) {
    await first.body?.cancel();
    return null;
  }
  const session = first.headers.get("mcp-session-id");
  await rpcAnswer(first, 1);
  const note = await post(initialized, session);
  await note.body?.cancel();
  const tools = toolNames(await rpcAnswer(await post(listTools, session), 2));
  return { protocol: "streamable_http", tool_count: tools.length, tool_names: tools };
}

async function sse(target: McpTarget, signal: AbortSignal): Promise<ProbeResult> {
  const stream = await fetch(target.endpoint, { signal, headers: requestHeaders(target, { Accept: "text/event-stream" }) });
  if (!stream.ok || !(stream.headers.get("content-type") ?? "").includes("text/event-stream")) {
    await stream.body?.cancel();
    throw new ProbeError(`the server speaks neither MCP transport (HTTP ${stream.status})`);
  }
  let messages: URL | null = null;
  let step = 0;
  let tools: string[] = [];
  const send = async (body: unknown) => {
    const res = await fetch(messages!, { method: "POST", signal, headers: requestHeaders(target, { "Content-Type": "application/json" }), body: JSON.stringify(body) });
    await res.body?.cancel();
    if (!res.ok) throw new ProbeError(`the server answered HTTP ${res.status}`);
  };
  const pending: Promise<void>[] = [];
  await readEvents(stream, (event, data) => {
    if (event === "endpoint" && !messages) {
      messages = new URL(data.trim(), target.endpoint);
      if (messages.origin !== new URL(target.endpoint).origin) throw new ProbeError("the server named a message endpoint on another origin");
      pending.push(send(initialize));
      return false;
    }
    if (event !== "message") return false;
    let parsed: unknown;
    try {
      parsed = JSON.parse(data);
    } catch {
      return false;
    }
    if (step === 0 && rpcResult(parsed, 1)) {
      step = 1;
      pending.push(send(initialized).then(() => send(listTools)));
      return false;
    }
    const listed = step === 1 ? rpcResult(parsed, 2) : null;
    if (listed) {
      tools = toolNames(listed);
      step = 2;
      return true;
    }
    return false;
  });
  await Promise.all(pending);
  if (step !== 2) throw new ProbeError("the server's event stream ended before listing its tools");
  return { protocol: "sse", tool_count: tools.length, tool_names: tools };
}

/** Probes an MCP server; throws a ProbeError with a readable reason (never the API key). */
export async function probeMcp(target: McpTarget, timeoutMs: number): Promise<ProbeResult> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  try {
    return (await streamableHttp(target, controller.signal)) ?? (await sse(target, controller.signal));
  } catch (err) {
    if (controller.signal.aborted) throw new ProbeError(`the probe timed out after ${Math.round(timeoutMs / 1000)} s`);
    if (err instanceof ProbeError) throw err;
    throw new ProbeError(`the server could not be reached: ${(err as Error & { cause?: { code?: string } }).cause?.code ?? (err as Error).message}`);
  } finally {
    clearTimeout(timer);
  }
}
