import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { act, cleanup, render, screen } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { createMemoryRouter, RouterProvider } from "react-router";
import { Toaster } from "sonner";
import { changeConsoleLanguage } from "@orvane/business/i18n/instance";
import { consoleQueryKeys } from "@orvane/business/query/console-query-keys";
import { sessionQueryKeys } from "@orvane/business/query/session-query-keys";
import { authService } from "@orvane/business/auth/auth-service";
import { AuthEventBridge, handleAuthEvent, invalidateLanguageDependentQueries } from "./auth-event-bridge";
import { registerAuthResetHook } from "./auth-reset-hooks";

const unregister: (() => void)[] = [];
beforeAll(() => changeConsoleLanguage("en-US"));
afterEach(() => {
  unregister.splice(0).forEach((off) => off());
  cleanup();
});

function filledClient() {
  const client = new QueryClient();
  client.setQueryData(consoleQueryKeys.meState(), { userID: "u1" });
  client.setQueryData(sessionQueryKeys.list(), []);
  return client;
}

describe("auth-event bridge", () => {
  it.each([
    { type: "signed-in" as const, steps: ["stop-channel u1", "reset-stores u1 cache=0"], navigations: [] },
    {
      type: "signed-out" as const,
      steps: ["stop-channel u1", "reset-stores u1 cache=0", "clear-principal u1"],
      navigations: ["/login replace"],
    },
    {
      type: "expired" as const,
      steps: ["stop-channel u1", "reset-stores u1 cache=0", "clear-principal u1"],
      navigations: ["/login replace"],
    },
  ])("$type: resets in order and navigates as needed", ({ type, steps, navigations }) => {
    const client = filledClient();
    const seen: string[] = [];
    unregister.push(
      registerAuthResetHook("stop-channel", (id) => seen.push(`stop-channel ${id}`)),
      registerAuthResetHook("reset-stores", (id) =>
        seen.push(`reset-stores ${id} cache=${client.getQueryCache().getAll().length}`),
      ),
      registerAuthResetHook("clear-principal", (id) => seen.push(`clear-principal ${id}`)),
    );
    const navigated: string[] = [];
    handleAuthEvent({ type, principalID: "u1" }, client, ((to: string, options?: { replace?: boolean }) => {
      navigated.push(`${to}${options?.replace ? " replace" : ""}`);
    }) as never);
    expect(seen).toEqual(steps);
    expect(navigated).toEqual(navigations);
  });

  it("several expiries at once show one toast", async () => {
    render(<Toaster />);
    const client = filledClient();
    const navigate = (() => undefined) as never;
    act(() => {
      handleAuthEvent({ type: "expired", principalID: "u1" }, client, navigate);
      handleAuthEvent({ type: "expired", principalID: "u1" }, client, navigate);
      handleAuthEvent({ type: "expired", principalID: "" }, client, navigate);
    });
    expect(await screen.findAllByText("Your session has expired. Please sign in again.")).toHaveLength(1);
  });

  it("a change of the user's language refetches skill lists only", () => {
    const client = new QueryClient();
    const keys = [
      consoleQueryKeys.skills(),
      consoleQueryKeys.skillDetail("s1"),
      consoleQueryKeys.adminSkills(),
      sessionQueryKeys.capabilitySkills(),
      consoleQueryKeys.tools(),
      consoleQueryKeys.meState(),
      sessionQueryKeys.capabilityTools(),
    ];
    keys.forEach((key) => client.setQueryData(key, "x"));
    invalidateLanguageDependentQueries(client);
    const invalidated = keys.filter((key) => client.getQueryState(key)?.isInvalidated).map((key) => key.join("/"));
    expect(invalidated).toEqual([
      "console/skills",
      "console/skills/detail/s1",
      "console/admin/skills",
      "sessions/capability-skills",
    ]);
  });
});

describe("auth events before the bridge mounts", () => {
  it("an expiry found while the first page loads is handled once the bridge mounts", async () => {
    localStorage.setItem("orvane.web.auth", JSON.stringify({ accessToken: "t", expiresAt: 0 }));
    localStorage.setItem("orvane.web.console_identity", JSON.stringify({ userID: "u7", userName: "u7" }));
    const cleared: string[] = [];
    unregister.push(registerAuthResetHook("clear-principal", (id) => cleared.push(id)));
    authService.expire();
    expect(cleared).toEqual([]);

    const client = new QueryClient();
    const router = createMemoryRouter(
      [
        {
          path: "/",
          Component: () => (
            <QueryClientProvider client={client}>
              <AuthEventBridge />
              <Toaster />
            </QueryClientProvider>
          ),
          children: [
            { path: "app", Component: () => null },
            { path: "login", Component: () => null },
          ],
        },
      ],
      { initialEntries: ["/app"] },
    );
    render(<RouterProvider router={router} />);
    expect(await screen.findAllByText("Your session has expired. Please sign in again.")).toHaveLength(1);
    expect(cleared).toEqual(["u7"]);
    expect(router.state.location.pathname).toBe("/login");
  });
});
