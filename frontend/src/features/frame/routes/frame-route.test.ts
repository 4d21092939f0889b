import { describe, expect, it, vi } from "vitest";

const auth = vi.hoisted(() => ({ getAccessToken: vi.fn<() => Promise<string>>(), hasSession: vi.fn<() => boolean>() }));
vi.mock("@orvane/business/auth/auth-service", () => ({ authService: auth }));
vi.mock("../app-frame", () => ({ AppFrame: () => null }));
vi.mock("../frame-error-view", () => ({ FrameErrorView: () => null }));

const { clientLoader } = await import("./frame-route");

describe("entering /app", () => {
  it("with a valid token enters", async () => {
    auth.getAccessToken.mockResolvedValue("t");
    expect(await clientLoader()).toBeNull();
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
