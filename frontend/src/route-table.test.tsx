import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import { createMemoryRouter, Outlet, RouterProvider } from "react-router";
import type { FeatureManifest } from "@orvane/business/manifest/feature-manifest";
import { APP_FEATURES } from "./app-features";
import { buildRoutes, routes } from "./route-table";

// The application frame is its own feature with its own tests; here it only
// has to hold the pages below /app.
vi.mock("./features/frame/routes/frame-route", () => ({
  clientLoader: undefined,
  ErrorBoundary: undefined,
  handle: undefined,
  default: () => (
    <div data-testid="frame">
      <Outlet />
    </div>
  ),
}));

function start(path: string, table = routes) {
  const router = createMemoryRouter(table, { initialEntries: [path] });
  render(<RouterProvider router={router} />);
  return router;
}

async function settled(router: ReturnType<typeof start>) {
  await waitFor(() => expect(router.state.navigation.state).toBe("idle"));
  await waitFor(() => expect(router.state.initialized).toBe(true));
}

beforeEach(() => {
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  delete window.orvaneHost;
});

const SERVER = "https://console.example.com";
const TOKENS = JSON.stringify({ accessToken: "t", expiresAt: 0, refreshToken: "" });

describe("entry redirect", () => {
  it.each([
    { name: "server and sign-in stored", server: SERVER, tokens: TOKENS, lands: "/app" },
    { name: "sign-in stored but no server anywhere", server: null, tokens: TOKENS, lands: "/login" },
    { name: "server but no sign-in", server: SERVER, tokens: null, lands: "/login" },
    { name: "unreadable token record", server: SERVER, tokens: "{", lands: "/login" },
  ])("$name -> $lands", async ({ server, tokens, lands }) => {
    if (server) localStorage.setItem("orvane.desktop.server_base_uri", server);
    if (tokens) localStorage.setItem("orvane.web.auth", tokens);
    const router = start("/");
    await waitFor(() => expect(router.state.location.pathname).toBe(lands), { timeout: 5000 });
  });

  it("asks the host for the server address once on the way to the login form", async () => {
    let reads = 0;
    window.orvaneHost = {
      App: {
        GetServerBaseURI: async () => {
          reads += 1;
          return "";
        },
        SetServerBaseURI: async () => undefined,
      },
    };
    const router = start("/");
    await waitFor(() => expect(document.getElementById("loginServerBaseURI")).toBeTruthy(), { timeout: 5000 });
    expect(router.state.location.pathname).toBe("/login");
    expect(reads).toBe(1);
  });

  it("a stored address the host refuses leads to the login page with the host's text", async () => {
    localStorage.setItem("orvane.desktop.server_base_uri", "https://bad.example");
    window.orvaneHost = {
      App: {
        GetServerBaseURI: async () => "",
        SetServerBaseURI: async () => Promise.reject(new Error("server base URI must be an http or https URL")),
      },
    };
    const router = start("/");
    expect(await screen.findByText("server base URI must be an http or https URL", {}, { timeout: 5000 })).toBeTruthy();
    expect(router.state.location.pathname).toBe("/login");
    expect(screen.queryByText("页面加载失败")).toBeNull();
  });
});

describe("unknown and old addresses", () => {
  it("an unknown top-level path shows the root error view titled with the status", async () => {
    localStorage.setItem("orvane.console.locale:v1", "en-US");
    start("/nowhere");
    expect(await screen.findByRole("heading", { name: "404 Not Found" })).toBeTruthy();
    expect(screen.getByText("Orvane load failed")).toBeTruthy();
  });

  it("an unknown path below /app shows the not-found page, not the root error view", async () => {
    const router = start("/app/nowhere");
    await settled(router);
    expect(await screen.findByRole("heading", { name: /404/ })).toBeTruthy();
    expect(screen.queryByText("Orvane 加载失败")).toBeNull();
    expect(router.state.location.pathname).toBe("/app/nowhere");
  });

  it.each([
    { from: "/app/theme", to: "/app/account-management", hash: "#preferences" },
    { from: "/app/preferences", to: "/app/account-management", hash: "#preferences" },
    { from: "/app/email-config", to: "/app/account-management", hash: "#email" },
    { from: "/app/personal-config", to: "/app/account-management", hash: "" },
  ])("$from moves on and Back skips it", async ({ from, to, hash }) => {
    const router = start("/app/sessions");
    await settled(router);
    await act(() => router.navigate(from));
    await settled(router);
    expect(router.state.location.pathname + router.state.location.hash).toBe(to + hash);
    await act(() => router.navigate(-1));
    await settled(router);
    expect(router.state.location.pathname).toBe("/app/sessions");
  });
});

describe("feature manifests", () => {
  const feature: FeatureManifest = {
    name: "example",
    routes: [
      {
        id: "app.example",
        path: "example/:id",
        mount: "app",
        load: async () => ({ default: () => <p>inside the frame</p> }),
      },
      {
        id: "example-top",
        path: "example-top",
        mount: "root",
        load: async () => ({ default: () => <p>at the top</p> }),
      },
    ],
    redirects: [{ from: "old-example", mount: "app", to: "/app/example/7" }],
  };
  const table = buildRoutes([...APP_FEATURES, feature]);

  it("an app route renders inside the frame, before the not-found catch-all", async () => {
    start("/app/example/3", table);
    const text = await screen.findByText("inside the frame");
    expect(text.closest("[data-testid=frame]")).toBeTruthy();
  });

  it("a root route renders at the top, outside the frame", async () => {
    start("/example-top", table);
    const text = await screen.findByText("at the top");
    expect(text.closest("[data-testid=frame]")).toBeNull();
  });

  it("a redirect row moves on", async () => {
    const router = start("/app/old-example", table);
    await screen.findByText("inside the frame");
    expect(router.state.location.pathname).toBe("/app/example/7");
  });
});
