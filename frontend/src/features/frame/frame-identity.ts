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

/** Chosen when the frame mounts: the workspace at /app and /app/sessions, the settings elsewhere. */
export function initialFrameView(pathname: string): FrameView {
  return isWorkspacePath(pathname) ? "workspace" : "settings";
}

/** The addresses the session workspace is shown at. */
export function isWorkspacePath(pathname: string): boolean {
  return pathname === "/app" || pathname === "/app/sessions";
}

/** The view and the address it was chosen at. */
export interface FrameViewChoice {
  view: FrameView;
  pathname: string;
}

/**
 * The view after the address changed. /app is both the workspace and the usage statistics page, so
 * there the last choice stands; /app/sessions always means the workspace and every other address a
 * settings page (a link from the workspace to /app/skills opens the skills page, a link from a
 * settings page to /app/sessions opens the workspace).
 */
export function followFrameView(choice: FrameViewChoice, pathname: string): FrameViewChoice {
  if (choice.pathname === pathname) return choice;
  if (pathname === "/app") return { view: choice.view, pathname };
  return { view: initialFrameView(pathname), pathname };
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
