import { describe, expect, it, vi } from "vitest";
import type { RouteObject } from "react-router";
import { likelyFirstPage, preloadFirstPage } from "./preload-first-page";

function routeTable() {
  const lazy = {
    entry: vi.fn(async () => ({})),
    frame: vi.fn(async () => ({})),
    sessions: vi.fn(async () => ({})),
    login: vi.fn(async () => ({})),
    setup: vi.fn(async () => {
      throw new Error("chunk failed");
    }),
  };
  const routes: RouteObject[] = [
    {
      id: "root",
      path: "/",
      children: [
        { id: "entry", index: true, lazy: lazy.entry },
        {
          id: "app",
          path: "app",
          lazy: lazy.frame,
          children: [{ id: "sessions", path: "sessions", lazy: lazy.sessions }],
        },
        { id: "login", path: "login", lazy: lazy.login },
        { id: "setup", path: "setup", lazy: lazy.setup },
      ],
    },
  ];
  return { routes, lazy };
}

describe("first page preload", () => {
  it.each([
    { path: "/", signedIn: false, lands: "/login" },
    { path: "/", signedIn: true, lands: "/app" },
    { path: "/app/sessions", signedIn: false, lands: "/app/sessions" },
    { path: "/login", signedIn: true, lands: "/login" },
  ])("$path (signed in: $signedIn) most likely lands on $lands", ({ path, signedIn, lands }) => {
    expect(likelyFirstPage(path, signedIn)).toBe(lands);
  });

  it.each([
    { path: "/", signedIn: false, loaded: ["entry", "login"] },
    { path: "/", signedIn: true, loaded: ["entry", "frame"] },
    { path: "/app/sessions", signedIn: true, loaded: ["frame", "sessions"] },
    { path: "/login", signedIn: false, loaded: ["login"] },
  ])("$path (signed in: $signedIn) loads only the modules of $loaded", async ({ path, signedIn, loaded }) => {
    const { routes, lazy } = routeTable();
    await preloadFirstPage(routes, path, signedIn);
    const called = Object.entries(lazy)
      .filter(([, load]) => load.mock.calls.length > 0)
      .map(([name]) => name);
    expect(called.sort()).toEqual([...loaded].sort());
    for (const name of loaded) expect(lazy[name as keyof typeof lazy]).toHaveBeenCalledTimes(1);
  });

  it.each([
    { path: "/", signedIn: true, pages: ["/", "/app"] },
    { path: "/app/sessions", signedIn: true, pages: ["/app/sessions"] },
  ])("$path (signed in: $signedIn) starts the page code of $pages", async ({ path, signedIn, pages }) => {
    const pageCode = vi.fn();
    await preloadFirstPage(routeTable().routes, path, signedIn, [pageCode]);
    expect(pageCode.mock.calls.map(([page]) => page)).toEqual(pages);
  });

  it("settles when a chunk fails, leaving the error to the router", async () => {
    const { routes, lazy } = routeTable();
    await expect(preloadFirstPage(routes, "/setup", false)).resolves.toBeUndefined();
    expect(lazy.setup).toHaveBeenCalledTimes(1);
  });
});
