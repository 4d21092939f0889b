// The tools page in each mode: the user's own catalogue or the global one (administrators). Each
// mode lists, opens and removes through its own paths, makes its own keys stale and shows its own
// texts.
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createConsoleQueryClient } from "../../../query/query-client";
import { mountPage, type Mounted } from "../../../testing/mount";

const api = vi.hoisted(() => ({
  requestJSON: vi.fn<(path: string, body?: unknown, method?: string) => Promise<unknown>>(),
}));
const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock("../../../api/console-api", () => ({ consoleApi: api }));
vi.mock("sonner", () => ({ toast: toasts }));

const { ToolsPage } = await import("./tools-page");

const TOOL_ID = "mcp/lookup order";
const tool = { tool_id: TOOL_ID, name: "Lookup order", summary: "Finds an order", cleanup_allowed: true };

let view: Mounted;

afterEach(() => view.unmount());

const cases = [
  {
    mode: "user",
    list: "/users/u-1/tools",
    item: "/tools/mcp%2Flookup%20order",
    title: "menu.tools",
    empty: "adminTools.personalToolsDisplayDescription",
    invalidated: [
      ["console", "tools", "personal"],
      ["console", "tools", "selectable"],
    ],
    dropped: [["console", "tools", "detail", TOOL_ID]],
  },
  {
    mode: "admin",
    list: "/admin/tools",
    item: "/admin/tools/mcp%2Flookup%20order",
    title: "menu.adminTools",
    empty: "adminTools.globalToolsDisplayDescription",
    // the catalogue's prefix also covers every administrator detail
    invalidated: [
      ["console", "admin", "tools"],
      ["console", "tools", "selectable"],
    ],
    dropped: [["console", "admin", "tools", "detail", TOOL_ID]],
  },
] as const;

describe.each(cases)("tools page in $mode mode", ({ mode, list, item, title, empty, invalidated, dropped }) => {
  it("lists, opens and removes through its own paths, makes its own keys stale and shows its texts", async () => {
    const calls: string[] = [];
    let tools: object[] = [tool];
    api.requestJSON.mockReset();
    api.requestJSON.mockImplementation(async (path, _body, method = "GET") => {
      calls.push(`${method} ${path}`);
      // An administrator's page must not wait for the user's id: it never arrives in that mode.
      if (path === "/me/state")
        return mode === "user" ? { user_id: "u-1", nickname: "Demo" } : new Promise(() => undefined);
      if (path === list) return tools;
      if (path === item && method === "GET") return tool;
      if (path === item && method === "DELETE") {
        tools = [];
        return null;
      }
      throw new Error(`unexpected call ${method} ${path}`);
    });
    toasts.success.mockReset();
    const client = createConsoleQueryClient(() => undefined);
    const invalidate = vi.spyOn(client, "invalidateQueries");
    const remove = vi.spyOn(client, "removeQueries");
    view = await mountPage(<ToolsPage mode={mode} />, client);
    const { container } = view;
    await vi.waitFor(() => expect(container.querySelector(`tr[data-tool-id="${TOOL_ID}"]`)).not.toBeNull());
    expect(container.querySelector("h1")?.textContent).toBe(title);
    const refresh = [...container.querySelectorAll("button")].find((b) => b.textContent === "common.refresh");
    expect(refresh?.disabled).toBe(false);

    await act(async () =>
      container
        .querySelector<HTMLButtonElement>(`tr[data-tool-id="${TOOL_ID}"] [aria-label="common.details"]`)!
        .click(),
    );
    await vi.waitFor(() => expect(calls).toContain(`GET ${item}`));
    await vi.waitFor(() =>
      expect(document.querySelector('[data-testid="tool-detail-drawer"]')?.textContent).toContain("Finds an order"),
    );

    await act(async () =>
      container
        .querySelector<HTMLButtonElement>(
          `tr[data-tool-id="${TOOL_ID}"] [aria-label="adminTools.cleanupUnavailableToolAria"]`,
        )!
        .click(),
    );
    await vi.waitFor(() => expect(toasts.success).toHaveBeenCalledWith("adminTools.toolCleanupSuccess"));
    expect(invalidate.mock.calls.map(([filters]) => filters?.queryKey)).toEqual(invalidated);
    expect(remove.mock.calls.map(([filters]) => filters?.queryKey)).toEqual(dropped);
    // the list read again is empty now: the mode's own empty text
    await vi.waitFor(() => expect(container.textContent).toContain(empty));
    expect(calls.filter((call) => call !== "GET /me/state")).toEqual([
      `GET ${list}`,
      `GET ${item}`,
      `DELETE ${item}`,
      `GET ${list}`,
    ]);
  });
});
