import type { ConsoleIdentity, MeState } from "@orvane/business/auth/identity";
import { identityFromMeState } from "@orvane/business/auth/identity";

/** The identity the frame shows and decides on: the me state, else the stored identity, else a fallback. */
export function frameIdentity(
  me: MeState | undefined,
  stored: ConsoleIdentity | null,
  fallbackUserName: string,
): ConsoleIdentity {
  if (me) return identityFromMeState(me);
  if (stored) return stored;
  return {
    advancedEnabled: false,
    isAdmin: false,
    role: "user",
    userID: "user",
    userName: fallbackUserName,
    userNickname: fallbackUserName,
  };
}

export type FrameView = "workspace" | "settings";

/** Chosen once when the frame mounts. */
export function initialFrameView(pathname: string): FrameView {
  return pathname === "/app" || pathname === "/app/sessions" ? "workspace" : "settings";
}

/** Where an administrator is sent while the server still needs setup, or null. */
export function setupRedirectTarget(
  me: MeState | undefined,
  isAdmin: boolean,
  location: { pathname: string; search: string },
): string | null {
  if (!me || !me.setupRequired || !isAdmin) return null;
  const target = me.setupTarget || "/setup";
  const here = target.includes("?") ? `${location.pathname}${location.search}` : location.pathname;
  return here === target ? null : target;
}
