// The approvals page opened from a session's approval request: the address names a ticket, whose
// details open once the list holds it; a notice says so while no ticket matches.
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { MemoryRouter } from "react-router";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createConsoleQueryClient } from "../../../query/query-client";

const api = vi.hoisted(() => ({ requestJSON: vi.fn<(path: string) => Promise<unknown>>() }));
vi.mock("../../../api/console-api", () => ({ consoleApi: api }));

const { ApprovalsPage } = await import("./approvals-page");

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const ticket = (id: string, approval_ref: string, intent: string) => ({
  id,
  session_id: "s1",
  tool_id: "run_command",
  intent,
  status: "pending",
  approval_ref,
});

let served: ReturnType<typeof ticket>[][];
let container: HTMLDivElement;
let root: Root;
let client: QueryClient;

async function open(address: string, lists: ReturnType<typeof ticket>[][]) {
  served = lists;
  api.requestJSON.mockReset();
  api.requestJSON.mockImplementation(async (path) => {
    if (path !== "/approvals") throw new Error(`unexpected call ${path}`);
    return served.length > 1 ? served.shift() : served[0];
  });
  client = createConsoleQueryClient(() => undefined);
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  await act(async () =>
    root.render(
      <QueryClientProvider client={client}>
        <MemoryRouter initialEntries={[address]}>
          <ApprovalsPage />
        </MemoryRouter>
      </QueryClientProvider>,
    ),
  );
  await vi.waitFor(() => expect(api.requestJSON).toHaveBeenCalled());
}

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  client.clear();
});

const drawer = () => document.querySelector('[data-testid="approval-detail-drawer"]');
const notice = () => container.querySelector('[data-testid="approval-link-missing"]');
const click = async (element: Element | null | undefined) => {
  expect(element).toBeTruthy();
  await act(async () => (element as HTMLElement).click());
};
const refresh = () =>
  click([...container.querySelectorAll("button")].find((b) => b.textContent?.trim() === "common.refresh"));

const listed = [
  ticket("t-1", "@{approval:aa11}", "Delete the cache"),
  ticket("t-2", "@{approval:bb22}", "Mail the report"),
];

describe("approvals page opened on a ticket", () => {
  it.each([
    ["by id", "/app/approvals?ticket=t-2&ref=@{approval:aa11}", "Mail the report"],
    ["by reference when the id is unknown", "/app/approvals?ticket=gone&ref=@{approval:AA11}", "Delete the cache"],
  ])("opens the details of the ticket named %s", async (_, address, intent) => {
    await open(address, [listed]);
    await vi.waitFor(() => expect(drawer()?.textContent).toContain(intent));
    expect(notice()).toBeNull();
  });

  it("shows the notice while no ticket matches, then opens the ticket once a refresh lists it", async () => {
    await open("/app/approvals?ticket=t-3", [listed, [...listed, ticket("t-3", "", "Fetch the prices")]]);
    await vi.waitFor(() => expect(notice()?.textContent).toBe("approval.linkedTicketNotFound"));
    expect(drawer()).toBeNull();

    await refresh();
    await vi.waitFor(() => expect(drawer()?.textContent).toContain("Fetch the prices"));
    expect(notice()).toBeNull();
  });

  it("shows the notice for a link when the list is empty", async () => {
    await open("/app/approvals?ref=@{approval:cc33}", [[]]);
    await vi.waitFor(() => expect(notice()).not.toBeNull());
    expect(drawer()).toBeNull();
  });

  it("opens the linked ticket once: a closed drawer stays closed after a refresh", async () => {
    // The refreshed list differs (the ticket was decided meanwhile), so the page sees new data.
    await open("/app/approvals?ticket=t-1", [listed, [{ ...listed[0], status: "approved" }, listed[1]]]);
    await vi.waitFor(() => expect(drawer()).not.toBeNull());
    await click(document.querySelector('[data-testid="approval-detail-drawer"] button[aria-label="common.close"]'));
    await vi.waitFor(() => expect(drawer()).toBeNull());
    await refresh();
    await vi.waitFor(() => expect(api.requestJSON).toHaveBeenCalledTimes(2));
    await act(async () => {});
    expect(drawer()).toBeNull();
    expect(notice()).toBeNull();
  });

  it("opens nothing and says nothing without a ticket in the address", async () => {
    await open("/app/approvals", [listed]);
    await vi.waitFor(() => expect(container.querySelectorAll("tr[data-approval-id]")).toHaveLength(2));
    expect(drawer()).toBeNull();
    expect(notice()).toBeNull();
  });
});
