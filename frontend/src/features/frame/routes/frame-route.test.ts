import { describe, expect, it, vi } from "vitest";

const auth = vi.hoisted(() => ({ getAccessToken: vi.fn<() => Promise<string>>(), hasSession: vi.fn<() => boolean>() }));
vi.mock("@orvane/business/auth/auth-service", () => ({ authService: auth }));
vi.mock("../app-frame", () => ({ AppFrame: () => null }));
vi.mock("../frame-error-view", () => ({ FrameErrorView: () => null }));
const sessions = vi.hoisted(() => ({ preloadSessionWorkspace: vi.fn() }));
vi.mock("@/features/sessions", () => sessions);

const { clientLoader: load } = await import("./frame-route");
const clientLoader = (path = "/app") => load({ request: new Request(`orvane://console${path}`) });

describe("entering /app", () => {
  it("with a valid token enters", async () => {
    auth.getAccessToken.mockResolvedValue("t");
    expect(await clientLoader()).toBeNull();
  });

  it.each([
    { path: "/app", preloads: true },
    { path: "/app/sessions?sessionId=s1", preloads: true },
    { path: "/app/skills", preloads: false },
    { path: "/app/session-list", preloads: false },
  ])("$path fetches the session workspace's code ahead: $preloads", async ({ path, preloads }) => {
    sessions.preloadSessionWorkspace.mockClear();
    auth.getAccessToken.mockResolvedValue("t");
    await clientLoader(path);
    expect(sessions.preloadSessionWorkspace).toHaveBeenCalledTimes(preloads ? 1 : 0);
  });

  it("a token that cannot be had because the sign-in ended goes to the login page", async () => {
    auth.getAccessToken.mockRejectedValue(new Error("Session expired"));
    auth.hasSession.mockReturnValue(false);
    const answer = (await clientLoader()) as Response;
    expect(answer.status).toBe(302);
    expect(answer.headers.get("Location")).toBe("/login");
  });

  it("a renewal that could not reach the server keeps the sign-in and fails into the frame's error view", async () => {
    auth.getAccessToken.mockRejectedValue(new TypeError("Failed to fetch"));
    auth.hasSession.mockReturnValue(true);
    await expect(clientLoader()).rejects.toThrow("Failed to fetch");
  });
});
