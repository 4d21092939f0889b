import type { QueryClient } from "@tanstack/react-query";
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { queryClientContents } from "../../../query/cache-contents";
import { createConsoleQueryClient } from "../../../query/query-client";
import { mountPage, type Mounted } from "../../../testing/mount";

const api = vi.hoisted(() => ({
  requestJSON: vi.fn<(path: string, body?: unknown, method?: string) => Promise<unknown>>(),
}));
const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock("../../../api/console-api", () => ({ consoleApi: api }));
vi.mock("sonner", () => ({ toast: toasts }));

const { McpPage } = await import("./mcp-page");

interface Server {
  name: string;
  endpoint: string;
  api_key: string;
  headers: Record<string, string>;
}
let servers: Server[];
let calls: { method: string; path: string; body: unknown }[];
let view: Mounted;
let container: HTMLDivElement;
let client: QueryClient;

const STORED_KEY = "mcp-stored-key-0000";

beforeEach(async () => {
  servers = [
    { name: "docs", endpoint: "https://docs.example.com/mcp", api_key: STORED_KEY, headers: { "X-Tenant": "demo" } },
  ];
  calls = [];
  api.requestJSON.mockReset();
  // The server stand-in answers as the contract has it: every configuration with its API key.
  api.requestJSON.mockImplementation(async (path, body, method = "GET") => {
    calls.push({ method, path, body });
    const full = (s: Server) => ({ ...s, protocol: "streamable_http", tool_count: 2, ready: true });
    if (path === "/tools/mcp" && method === "GET") return servers.map(full);
    if (path === "/tools/mcp/test") return { protocol: "sse", tool_count: 2, tool_names: ["search", "fetch"] };
    if (path.startsWith("/tools/mcp") && method === "POST") {
      const b = body as Server;
      const current = path === "/tools/mcp" ? null : decodeURIComponent(path.slice("/tools/mcp/".length));
      servers = [...servers.filter((s) => s.name !== current), b];
      return full(b);
    }
    return [];
  });
  toasts.success.mockReset();
  toasts.error.mockReset();
  client = createConsoleQueryClient(() => undefined);
  view = await mountPage(<McpPage />, client);
  container = view.container;
  await vi.waitFor(() => expect(container.querySelector('[data-mcp-name="docs"]')).not.toBeNull());
});

afterEach(() => view.unmount());

function type(selector: string, value: string) {
  const el = document.querySelector<HTMLInputElement | HTMLTextAreaElement>(selector)!;
  const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(proto, "value")!.set!.call(el, value);
    el.dispatchEvent(new Event("input", { bubbles: true }));
  });
}
const button = (root: ParentNode, text: string) =>
  [...root.querySelectorAll<HTMLButtonElement>("button")].find((b) => b.textContent?.includes(text))!;
const dialog = () => document.querySelector<HTMLElement>('[data-testid="mcp-dialog"]');
const sent = (method: string, path: string) => calls.filter((c) => c.method === method && c.path === path);
const toastTexts = () => JSON.stringify([toasts.success.mock.calls, toasts.error.mock.calls]);

describe("an MCP server's API key in the page", () => {
  it("the listed configurations keep no key; editing fills the form from a fresh read", async () => {
    expect(queryClientContents(client)).toContain("https://docs.example.com/mcp");
    expect(queryClientContents(client)).not.toContain(STORED_KEY);

    await act(async () =>
      container.querySelector<HTMLButtonElement>('[data-mcp-name="docs"] [aria-label="common.edit"]')!.click(),
    );
    await vi.waitFor(() => expect(dialog()).not.toBeNull());
    expect(document.querySelector<HTMLInputElement>("#mcp-api-key")!.value).toBe(STORED_KEY);
    expect(document.querySelector<HTMLInputElement>("#mcp-api-key")!.type).toBe("password");
    expect(queryClientContents(client)).not.toContain(STORED_KEY);
  });

  it.each([
    { name: "a new configuration", open: "create", path: "/tools/mcp", key: "mcp-new-key-1111" },
    { name: "an edited one", open: "edit", path: "/tools/mcp/docs", key: "mcp-changed-key-2222" },
  ])("$name: probed and saved with the key, then kept in no query, mutation or toast", async ({ open, path, key }) => {
    if (open === "create") await act(async () => button(container, "adminMcp.createMcp").click());
    else
      await act(async () =>
        container.querySelector<HTMLButtonElement>('[data-mcp-name="docs"] [aria-label="common.edit"]')!.click(),
      );
    await vi.waitFor(() => expect(dialog()).not.toBeNull());
    if (open === "create") {
      type("#mcp-name", "search");
      type("#mcp-endpoint", "https://search.example.com/mcp");
    }
    type("#mcp-api-key", key);

    await act(async () => button(dialog()!, "observation.test").click());
    await vi.waitFor(() => expect(dialog()!.querySelector('[data-testid="mcp-probe-tools"]')).not.toBeNull());
    await act(async () => button(dialog()!, "common.save").click());
    await vi.waitFor(() => expect(dialog()).toBeNull());

    expect(sent("POST", "/tools/mcp/test").map((c) => (c.body as Server).api_key)).toEqual([key]);
    expect(sent("POST", path).map((c) => (c.body as Server).api_key)).toEqual([key]);
    // the list was read again after the save and holds the saved configuration, without its key
    await vi.waitFor(() => expect(sent("GET", "/tools/mcp").length).toBeGreaterThanOrEqual(open === "edit" ? 3 : 2));
    const contents = queryClientContents(client);
    expect(contents).toContain(open === "create" ? "https://search.example.com/mcp" : "https://docs.example.com/mcp");
    for (const secret of [key, STORED_KEY]) {
      expect(contents).not.toContain(secret);
      expect(toastTexts()).not.toContain(secret);
    }
  });

  it("a configuration removed meanwhile is not opened and the list is read again", async () => {
    servers = [];
    await act(async () =>
      container.querySelector<HTMLButtonElement>('[data-mcp-name="docs"] [aria-label="common.edit"]')!.click(),
    );
    await vi.waitFor(() => expect(toasts.error).toHaveBeenCalledWith("adminMcp.configurationGoneError"));
    await vi.waitFor(() => expect(container.querySelector('[data-mcp-name="docs"]')).toBeNull());
    expect(dialog()).toBeNull();
  });
});
