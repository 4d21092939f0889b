// The MCP page in each mode: my own servers or the global ones (administrators). Each mode lists,
// probes, creates, renames and deletes through its own paths, makes its own keys stale and shows
// its own texts, and keeps no API key in the query cache.
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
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
}

let view: Mounted;

afterEach(() => view.unmount());

const cases = [
  {
    mode: "user",
    base: "/tools/mcp",
    title: "menu.mcp",
    dialogText: "adminMcp.personalDialogDescription",
    deleteText: "adminMcp.deletePersonalDescription",
    invalidated: [
      ["console", "tools", "mcp"],
      ["console", "tools", "personal"],
      ["console", "tools", "selectable"],
      ["sessions", "capability-tools"],
    ],
  },
  {
    mode: "admin",
    base: "/admin/config/mcp",
    title: "menu.adminConfigMcp",
    dialogText: "adminMcp.globalMcpServerConnectionParameters",
    deleteText: "adminMcp.deleteGlobalDescription",
    invalidated: [
      ["console", "admin", "config", "mcp"],
      ["console", "admin", "tools"],
      ["console", "tools", "selectable"],
    ],
  },
] as const;

function type(selector: string, value: string) {
  const el = document.querySelector<HTMLInputElement>(selector)!;
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(el, value);
    el.dispatchEvent(new Event("input", { bubbles: true }));
  });
}
const button = (scope: ParentNode, text: string) =>
  [...scope.querySelectorAll<HTMLButtonElement>("button")].find((b) => b.textContent?.trim() === text)!;
const click = async (element: HTMLElement | null | undefined) => {
  expect(element).toBeTruthy();
  await act(async () => element!.click());
};
const STORED_KEY = "mcp-stored-key-9999";
const dialog = () => document.querySelector<HTMLElement>('[data-testid="mcp-dialog"]');

describe.each(cases)("MCP page in $mode mode", ({ mode, base, title, dialogText, deleteText, invalidated }) => {
  it("probes, creates, renames and deletes through its own paths and makes its own keys stale", async () => {
    const calls: { call: string; body: unknown }[] = [];
    let servers: Server[] = [{ name: "docs", endpoint: "https://docs.example.com/mcp" }];
    api.requestJSON.mockReset();
    api.requestJSON.mockImplementation(async (path, body, method = "GET") => {
      calls.push({ call: `${method} ${path}`, body });
      const full = (s: Server) => ({ ...s, api_key: STORED_KEY, headers: {}, tool_count: 1 });
      if (path === base && method === "GET") return servers.map(full);
      if (path === `${base}/test`) return { protocol: "sse", tool_count: 1, tool_names: ["search"] };
      if (path.startsWith(base) && method === "POST") {
        const current = path === base ? null : decodeURIComponent(path.slice(base.length + 1));
        servers = [...servers.filter((s) => s.name !== current), body as Server];
        return full(body as Server);
      }
      if (path.startsWith(`${base}/`) && method === "DELETE") {
        servers = servers.filter((s) => `${base}/${encodeURIComponent(s.name)}` !== path);
        return null;
      }
      throw new Error(`unexpected call ${method} ${path}`);
    });
    toasts.success.mockReset();
    const client = createConsoleQueryClient(() => undefined);
    const invalidate = vi.spyOn(client, "invalidateQueries");
    const invalidatedKeys = () => invalidate.mock.calls.map(([filters]) => filters?.queryKey);
    view = await mountPage(<McpPage mode={mode} />, client);
    const { container } = view;
    await vi.waitFor(() => expect(container.querySelector('[data-mcp-name="docs"]')).not.toBeNull());
    expect(container.querySelector("h1")?.textContent).toBe(title);

    // create, with a probe first (which makes nothing stale)
    await click(button(container, "adminMcp.createMcp"));
    await vi.waitFor(() => expect(dialog()).not.toBeNull());
    expect(dialog()!.textContent).toContain(dialogText);
    type("#mcp-name", "search tools");
    type("#mcp-endpoint", "https://search.example.com/mcp");
    await click(button(dialog()!, "observation.test"));
    await vi.waitFor(() => expect(toasts.success).toHaveBeenCalledWith("adminMcp.testSuccess"));
    expect(invalidate).not.toHaveBeenCalled();
    await click(button(dialog()!, "common.save"));
    await vi.waitFor(() => expect(dialog()).toBeNull());
    expect(invalidatedKeys()).toEqual(invalidated);

    // rename: the update goes to the old name's path, the new name in the body
    invalidate.mockClear();
    await vi.waitFor(() => expect(container.querySelector('[data-mcp-name="search tools"]')).not.toBeNull());
    await click(container.querySelector<HTMLElement>('[data-mcp-name="search tools"] [aria-label="common.edit"]'));
    await vi.waitFor(() => expect(dialog()).not.toBeNull());
    // the key comes from a fresh read of the mode's list, not from the cache
    expect(document.querySelector<HTMLInputElement>("#mcp-api-key")!.value).toBe(STORED_KEY);
    type("#mcp-name", "search");
    await click(button(dialog()!, "common.save"));
    await vi.waitFor(() => expect(dialog()).toBeNull());
    expect(invalidatedKeys()).toEqual(invalidated);

    // delete after confirmation
    invalidate.mockClear();
    await vi.waitFor(() => expect(container.querySelector('[data-mcp-name="search"]')).not.toBeNull());
    await click(container.querySelector<HTMLElement>('[data-mcp-name="search"] [aria-label="common.delete search"]'));
    const confirm = document.querySelector<HTMLElement>('[data-testid="mcp-delete-dialog"]')!;
    expect(confirm.textContent).toContain(deleteText);
    await click(button(confirm, "common.confirmDelete"));
    await vi.waitFor(() => expect(toasts.success).toHaveBeenCalledWith("adminMcp.mcpDeletedSuccess"));
    expect(invalidatedKeys()).toEqual(invalidated);
    await vi.waitFor(() => expect(container.querySelector('[data-mcp-name="search"]')).toBeNull());

    const changes = calls.filter(({ call }) => !call.startsWith("GET "));
    expect(changes).toEqual([
      { call: `POST ${base}/test`, body: expect.objectContaining({ name: "search tools" }) },
      { call: `POST ${base}`, body: expect.objectContaining({ name: "search tools" }) },
      { call: `POST ${base}/search%20tools`, body: expect.objectContaining({ name: "search" }) },
      { call: `DELETE ${base}/search`, body: undefined },
    ]);
    expect(queryClientContents(client)).not.toContain(STORED_KEY);
    // every read went to the mode's own list
    expect(new Set(calls.filter(({ call }) => call.startsWith("GET ")).map(({ call }) => call))).toEqual(
      new Set([`GET ${base}`]),
    );
  });
});
