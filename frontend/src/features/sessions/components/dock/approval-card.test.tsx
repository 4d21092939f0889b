// The approval card's link to the request's ticket on the approvals page.
import { afterEach, describe, expect, it } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { createMemoryRouter, RouterProvider, useLocation, type RouteObject } from "react-router";
import { ConsoleLocaleProvider, type ConsoleLocaleDeps } from "@orvane/business/i18n/console-locale-provider";
import { setMountedRoutes } from "@orvane/business/manifest/mounted-routes";
import { approvalRequestSchema } from "../../channel-protocol";
import { ApprovalCard } from "./approval-card";

const signedOut: ConsoleLocaleDeps = {
  auth: { hasSession: () => false, subscribe: () => () => undefined },
  readPreference: () => Promise.reject(new Error("not used")),
  savePreference: () => Promise.reject(new Error("not used")),
};

function Approvals() {
  const location = useLocation();
  return <p data-testid="approvals-address">{location.pathname + location.search}</p>;
}

function start(fields: { approval_id: string; approval_ref: string }, withApprovalsPage: boolean) {
  const request = approvalRequestSchema.parse({ session_id: "s1", constraints: {}, tool: "run_command", ...fields });
  const routes: RouteObject[] = [
    {
      path: "/app",
      element: (
        <ConsoleLocaleProvider deps={signedOut}>
          <ApprovalCard request={request} disabled={false} onAnswer={() => undefined} />
        </ConsoleLocaleProvider>
      ),
    },
    ...(withApprovalsPage ? [{ path: "/app/approvals", element: <Approvals /> }] : []),
  ];
  setMountedRoutes(routes);
  render(<RouterProvider router={createMemoryRouter(routes, { initialEntries: ["/app"] })} />);
}

const link = () => document.querySelector<HTMLAnchorElement>('[data-slot="approval-ticket-link"]');

afterEach(() => {
  cleanup();
  setMountedRoutes([]);
});

describe("the approval card's ticket link", () => {
  it.each([
    [
      "id and reference",
      { approval_id: "a1", approval_ref: "@{approval:A1}" },
      "/app/approvals?ticket=a1&ref=%40%7Bapproval%3AA1%7D",
    ],
    ["the id alone", { approval_id: "a1", approval_ref: "" }, "/app/approvals?ticket=a1"],
    [
      "the reference alone",
      { approval_id: "", approval_ref: "@{approval:a1}" },
      "/app/approvals?ref=%40%7Bapproval%3Aa1%7D",
    ],
  ])("with %s opens the approvals page on the ticket", async (_, fields, address) => {
    start(fields, true);
    await screen.findByRole("region");
    expect(link()?.getAttribute("href")).toBe(address);
    fireEvent.click(link()!);
    expect((await screen.findByTestId("approvals-address")).textContent).toBe(address);
  });

  it.each([
    ["the request names no ticket", { approval_id: " ", approval_ref: "" }, true],
    ["this build has no approvals page", { approval_id: "a1", approval_ref: "@{approval:a1}" }, false],
  ])("is absent when %s", async (_, fields, withApprovalsPage) => {
    start(fields, withApprovalsPage);
    await screen.findByRole("region");
    expect(link()).toBeNull();
    expect(screen.getByRole("button", { name: /approve|approvalRequest\.agree/i })).toBeTruthy();
  });
});
