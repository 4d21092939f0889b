import { use, useEffect, useState } from "react";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { createMemoryRouter, RouterProvider, useSearchParams, type RouteObject } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MeState } from "@orvane/business/auth/identity";
import type { SessionWorkspaceProps } from "@/features/sessions";

// The frame with a real router. The session workspace stands in with what matters here: once its
// session list arrives it writes the chosen session into the address through the real hook.

const me = vi.hoisted(() => ({ current: undefined as MeState | undefined }));
const list = vi.hoisted(() => ({ delayMs: 0 }));
// while set, the workspace suspends on it (its code still on the way)
const code = vi.hoisted(() => ({ arriving: null as Promise<void> | null }));

vi.mock("../../desktop-runtime/desktop-runtime", () => ({
  isWindowFullscreen: async () => false,
  getClientUpdateInfo: async () => null,
  startClientUpdate: async () => undefined,
}));
vi.mock("@orvane/business/features/me", () => ({ useMeState: () => ({ data: me.current }) }));
vi.mock("@orvane/business/auth/auth-service", () => ({
  authService: { persistIdentity: () => undefined, getIdentity: () => null, logout: async () => undefined },
}));
vi.mock("@orvane/business/i18n/console-locale-provider", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  useConsoleLocale: () => ({ t: (key: string) => key, locale: "en-US" }),
}));
vi.mock("./user-menu", () => ({
  UserMenu: ({ onOpenSettings }: { onOpenSettings: () => void }) => (
    <button type="button" onClick={onOpenSettings}>
      open settings
    </button>
  ),
}));
vi.mock("@/features/sessions", async () => {
  const { useSelectionInAddress } = await vi.importActual<
    typeof import("@/features/sessions/components/use-selection-in-address")
  >("@/features/sessions/components/use-selection-in-address");
  return {
    SessionWorkspace: ({ layout }: SessionWorkspaceProps) => {
      if (code.arriving) use(code.arriving);
      const [params] = useSearchParams();
      // a negative delay: the list is already in the cache when the workspace mounts
      const [listed, setListed] = useState(list.delayMs < 0);
      useEffect(() => {
        if (list.delayMs < 0) return;
        const timer = setTimeout(() => setListed(true), list.delayMs);
        return () => clearTimeout(timer);
      }, []);
      useSelectionInAddress("s1", listed && !params.get("sessionId"));
      return layout({ sidebar: null, sidebarOpen: true, header: null, content: <p>workspace content</p> });
    },
  };
});

const { AppFrame } = await import("./app-frame");

const slow =
  (text: string, ms = 40): RouteObject["lazy"] =>
  async () => {
    await new Promise((resolve) => setTimeout(resolve, ms));
    return { Component: () => <p>{text}</p> };
  };

function start(path: string) {
  const router = createMemoryRouter(
    [
      {
        path: "/app",
        Component: () => <AppFrame />,
        children: [
          { index: true, lazy: slow("usage page") },
          { path: "sessions", lazy: slow("") },
          { path: "secrets", lazy: slow("secrets page") },
          { path: "skills", lazy: slow("skills page") },
        ],
      },
      { path: "/setup", lazy: slow("setup page") },
    ],
    { initialEntries: [path] },
  );
  render(<RouterProvider router={router} />);
  return router;
}

const address = (router: ReturnType<typeof start>) =>
  `${router.state.location.pathname}${router.state.location.search}`;

async function settle(ms = 200) {
  await act(async () => new Promise((resolve) => setTimeout(resolve, ms)));
}

beforeEach(() => {
  me.current = undefined;
  list.delayMs = 0;
  code.arriving = null;
});
afterEach(cleanup);

describe("frame views and navigation", () => {
  it("Back on a settings page lands on /app/sessions in the workspace, with the session written there", async () => {
    list.delayMs = -1;
    const router = start("/app/secrets");
    expect(await screen.findByText("secrets page")).toBeTruthy();
    fireEvent.click(screen.getByTestId("back-to-sessions"));
    await waitFor(() => expect(screen.getByText("workspace content")).toBeTruthy());
    await settle();
    expect(address(router)).toBe("/app/sessions?sessionId=s1");
  });

  it("Settings in the workspace lands on /app in the settings view", async () => {
    list.delayMs = 20; // the list arrives while the way to /app is still under way
    const router = start("/app/sessions");
    fireEvent.click(await screen.findByText("open settings"));
    await waitFor(() => expect(screen.getByText("usage page")).toBeTruthy());
    await settle();
    expect(address(router)).toBe("/app");
    expect(screen.getByText("usage page")).toBeTruthy();
    expect(screen.getByTestId("back-to-sessions")).toBeTruthy();
  });

  it.each([
    { from: "/app", first: "workspace content", to: "/app/skills", shows: "skills page" },
    { from: "/app/secrets", first: "secrets page", to: "/app/sessions", shows: "workspace content" },
  ])("a link from $from to $to shows $shows", async ({ from, first, to, shows }) => {
    const router = start(from);
    await screen.findByText(first);
    await act(async () => router.navigate(to));
    await waitFor(() => expect(screen.getByText(shows)).toBeTruthy());
    await settle();
    expect(router.state.location.pathname).toBe(to);
    expect(screen.getByText(shows)).toBeTruthy();
  });

  it("an administrator of a server that needs setup reaches /setup although the session list arrives meanwhile", async () => {
    me.current = {
      userID: "u1",
      userName: "admin",
      nickname: "",
      role: "admin",
      isAdmin: true,
      advancedEnabled: true,
      setupRequired: true,
      setupTarget: "",
      channelID: "",
      serviceVersion: "",
      orvaneDevModel: false,
    };
    list.delayMs = 10;
    const router = start("/app");
    await waitFor(() => expect(screen.getByText("setup page")).toBeTruthy());
    await settle();
    expect(address(router)).toBe("/setup");
  });

  it("the frame's user menu stays the same element while the workspace's code arrives", async () => {
    let arrive = () => {};
    code.arriving = new Promise<void>((resolve) => (arrive = resolve));
    start("/app");
    const menuBefore = await screen.findByText("open settings");
    expect(screen.queryByText("workspace content")).toBeNull();
    // the promise stays set: the workspace calls use() on every render of this test
    await act(async () => arrive());
    await screen.findByText("workspace content");
    expect(screen.getByText("open settings")).toBe(menuBefore);
  });
});
