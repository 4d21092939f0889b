import { describe, expect, it } from "vitest";
import type { ConsoleIdentity, MeState } from "@orvane/business/auth/identity";
import { followFrameView, frameIdentity, initialFrameView, setupRedirectTarget } from "./frame-identity";

const me = (over: Partial<MeState> = {}): MeState => ({
  userID: "u1",
  userName: "alice",
  nickname: "",
  role: "user",
  isAdmin: false,
  advancedEnabled: false,
  setupRequired: false,
  setupTarget: "",
  channelID: "",
  serviceVersion: "",
  orvaneDevModel: false,
  ...over,
});

const stored: ConsoleIdentity = {
  advancedEnabled: true,
  isAdmin: true,
  role: "admin",
  userID: "s1",
  userName: "stored",
  userNickname: "Stored",
};

describe("frame identity", () => {
  it("prefers the me state, then the stored identity, then the fallback", () => {
    expect(frameIdentity(me(), stored, "User")).toMatchObject({ userID: "u1", userNickname: "alice", isAdmin: false });
    expect(frameIdentity(undefined, stored, "User")).toBe(stored);
    expect(frameIdentity(undefined, null, "用户")).toEqual({
      advancedEnabled: false,
      isAdmin: false,
      role: "user",
      userID: "user",
      userName: "用户",
      userNickname: "用户",
    });
  });

  it.each([
    ["/app", "workspace"],
    ["/app/sessions", "workspace"],
    ["/app/", "settings"],
    ["/app/secrets", "settings"],
    ["/app/sessions/x", "settings"],
  ])("opens %s in the %s view", (pathname, view) => {
    expect(initialFrameView(pathname)).toBe(view);
  });

  it.each([
    // an action chose the view at this address: it stands until the address changes
    [{ view: "settings", pathname: "/app/sessions" }, "/app/sessions", "settings"],
    [{ view: "workspace", pathname: "/app/secrets" }, "/app/secrets", "workspace"],
    // /app keeps the last choice
    [{ view: "settings", pathname: "/app/secrets" }, "/app", "settings"],
    [{ view: "workspace", pathname: "/app/sessions" }, "/app", "workspace"],
    // every other address decides
    [{ view: "workspace", pathname: "/app" }, "/app/skills", "settings"],
    [{ view: "workspace", pathname: "/app" }, "/app/skills/s1/edit", "settings"],
    [{ view: "settings", pathname: "/app/session-list" }, "/app/sessions", "workspace"],
  ] as const)("from %j to %s: %s", (choice, pathname, view) => {
    expect(followFrameView(choice, pathname)).toEqual({ view, pathname });
  });

  it.each([
    [me({ setupRequired: true }), true, "/app", "/setup"],
    [me({ setupRequired: true, setupTarget: "/setup?step=models" }), true, "/app", "/setup?step=models"],
    [me({ setupRequired: true }), true, "/setup", null],
    [me({ setupRequired: true }), false, "/app", null],
    [me({ setupRequired: false }), true, "/app", null],
    [undefined, true, "/app", null],
  ])("setup redirect for %j (admin %s) at %s: %s", (state, isAdmin, pathname, target) => {
    expect(setupRedirectTarget(state, isAdmin, { pathname, search: "" })).toBe(target);
  });
});
