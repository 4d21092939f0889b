// The authentication dialog's state and its transitions: what a start, a status poll, a failed
// poll or a QR refresh does to it, and what the dialog must do next (complete, toast, start again).
// Pure: the dialog's hook runs the calls and applies the effects.
import type { AuthResult } from "../api/connection-records";
import type { FlowKind, ShownText } from "./auth-flow";

export interface AuthState {
  done: boolean;
  formError: ShownText | null;
  values: Record<string, string>;
  startError: ShownText | null;
  startResult: AuthResult | null;
  statusResult: AuthResult | null;
  transient: ShownText | null;
  retries: number;
  /** a start is on its way: the previous session is no longer polled */
  starting: boolean;
  /** bumped whenever polling begins anew (a new start result or a refreshed code), so each round polls at once */
  round: number;
}

export type AuthEffect =
  { type: "none" } | { type: "complete" } | { type: "toast"; text: ShownText } | { type: "restart"; channelId: string };

export interface Step {
  state: AuthState;
  effect: AuthEffect;
}

const NONE: AuthEffect = { type: "none" };

export function initialAuthState(values: Record<string, string> = {}): AuthState {
  return {
    done: false,
    formError: null,
    values,
    startError: null,
    startResult: null,
    statusResult: null,
    transient: null,
    retries: 0,
    starting: false,
    round: 0,
  };
}

/** The channel id calls use: the status result's, else the start result's, else the target's. */
export function effectiveChannelId(state: AuthState, targetChannelId: string): string {
  return (
    state.statusResult?.connector_channel_id.trim() || state.startResult?.connector_channel_id.trim() || targetChannelId
  );
}

export const shouldPoll = (state: AuthState) =>
  !state.done && !state.starting && (state.startResult?.auth_session_id ?? "") !== "";

export const MIN_POLL_MS = 300;
export const DEFAULT_POLL_MS = 2000;

/** The wait before the next poll: the latest server interval, never under 300 ms; 2000 ms when none is given. */
export function pollInterval(state: AuthState): number {
  const latest = state.statusResult?.poll_interval_millis || state.startResult?.poll_interval_millis || DEFAULT_POLL_MS;
  return Math.max(MIN_POLL_MS, latest);
}

/** After a timed-out poll: the interval held between 500 and 2000 ms. */
export const retryInterval = (state: AuthState) => Math.min(2000, Math.max(500, pollInterval(state)));

/**
 * The wait before the next poll, given the last poll's answer or error text: none once polling
 * should stop (an ended or authenticated session, an error other than a time-out).
 */
export function nextPollDelay(
  state: AuthState,
  last: AuthResult | undefined,
  errorText: string | null,
): number | false {
  if (!shouldPoll(state)) return false;
  const latest: AuthState = last ? { ...state, statusResult: last } : state;
  if (errorText !== null) return classifyPollError(errorText) === "timeout" ? retryInterval(latest) : false;
  if (last && (last.status === "authenticated" || ENDED.has(last.status))) return false;
  return pollInterval(latest);
}

export type PollErrorKind = "timeout" | "lost" | "other";

export function classifyPollError(message: string): PollErrorKind {
  const text = message.toLowerCase();
  if (text.includes("auth_session_not_found") || text.includes("auth session not found")) return "lost";
  if (
    text.includes("auth.status") &&
    (text.includes("超时") || text.includes("timeout") || text.includes("deadline exceeded"))
  )
    return "timeout";
  return "other";
}

const ENDED = new Set(["expired", "failed", "qr_refresh_required"]);

/** What an ended flow shows: a form keeps the message as its start error; a QR flow toasts it (not for a code that only needs a refresh). */
function ended(state: AuthState, result: AuthResult, kind: FlowKind): Step {
  const text: ShownText = result.message ? { raw: result.message } : { key: "connections.authFailed" };
  if (kind === "form") return { state: { ...state, done: true, startError: text }, effect: NONE };
  return {
    state: { ...state, done: true },
    effect: result.status === "qr_refresh_required" ? NONE : { type: "toast", text },
  };
}

/** A start is about to be sent. */
export function beginStart(state: AuthState): AuthState {
  return { ...state, startError: null, formError: null, transient: null, done: false, retries: 0, starting: true };
}

export function applyStartResult(state: AuthState, result: AuthResult, kind: FlowKind): Step {
  const next: AuthState = {
    ...state,
    startResult: result,
    statusResult: null,
    starting: false,
    round: state.round + 1,
  };
  if (result.status === "authenticated") return { state: next, effect: { type: "complete" } };
  if (ENDED.has(result.status)) return ended(next, result, kind);
  return { state: { ...next, done: false }, effect: NONE };
}

export function applyStartFailure(state: AuthState, errorText: string): AuthState {
  return { ...state, startError: { raw: errorText }, done: true, starting: false };
}

export function applyStatusResult(state: AuthState, result: AuthResult, kind: FlowKind): Step {
  const next: AuthState = { ...state, statusResult: result, startError: null, transient: null, retries: 0 };
  if (result.status === "authenticated") return { state: next, effect: { type: "complete" } };
  if (ENDED.has(result.status)) return ended(next, result, kind);
  return { state: next, effect: NONE };
}

export function applyPollError(
  state: AuthState,
  kind: FlowKind,
  error: PollErrorKind,
  errorText: string,
  targetChannelId: string,
): Step {
  if (error === "timeout")
    return {
      state: { ...state, retries: state.retries + 1, transient: { key: "connections.authStatusRetrying" } },
      effect: NONE,
    };
  if (error === "lost") {
    const channelId = effectiveChannelId(state, targetChannelId);
    const cleared: AuthState = { ...state, startResult: null, statusResult: null, retries: 0 };
    if (kind === "form")
      return { state: { ...cleared, done: true, startError: { key: "connections.authSessionExpired" } }, effect: NONE };
    return {
      state: { ...cleared, transient: { key: "connections.authSessionRestarting" } },
      effect: { type: "restart", channelId },
    };
  }
  return { state: { ...state, startError: { raw: errorText }, done: true }, effect: NONE };
}

export function applyRefreshResult(state: AuthState, result: AuthResult, targetChannelId: string): Step {
  const next: AuthState = { ...state, statusResult: result, startError: null, transient: null, retries: 0 };
  switch (result.status) {
    case "authenticated":
      return { state: next, effect: { type: "complete" } };
    case "qr_refresh_required":
      return { state: { ...next, done: true }, effect: NONE };
    case "expired":
    case "failed":
      return {
        state: { ...next, done: true },
        effect: {
          type: "restart",
          channelId: result.connector_channel_id.trim() || effectiveChannelId(state, targetChannelId),
        },
      };
    default:
      return { state: { ...next, done: false, round: state.round + 1 }, effect: NONE };
  }
}

export function applyRefreshError(
  state: AuthState,
  error: PollErrorKind,
  errorText: string,
  targetChannelId: string,
): Step {
  if (error === "timeout")
    return { state: { ...state, transient: { key: "connections.authStatusRetrying" } }, effect: NONE };
  if (error === "lost")
    return {
      state: {
        ...state,
        startResult: null,
        statusResult: null,
        retries: 0,
        transient: { key: "connections.authSessionRestarting" },
      },
      effect: { type: "restart", channelId: effectiveChannelId(state, targetChannelId) },
    };
  return { state, effect: { type: "toast", text: { raw: errorText } } };
}

/** The status the dialog shows: failed when a start error exists, else the latest result's, else pending. */
export function shownStatus(state: AuthState): string {
  if (state.startError) return "failed";
  return state.statusResult?.status ?? state.startResult?.status ?? "pending";
}

export const sessionIdOf = (state: AuthState) =>
  state.startResult?.auth_session_id || state.statusResult?.auth_session_id || "";

/** The QR code can be refreshed once a session exists, nothing failed to start, and the code ended. */
export function canRefreshQr(state: AuthState): boolean {
  return (
    (state.startResult?.auth_session_id ?? "") !== "" && state.startError === null && ENDED.has(shownStatus(state))
  );
}

/** The line under the status word: the first of the errors and messages, else the waiting text. */
export function messageLine(state: AuthState, kind: FlowKind): ShownText {
  return (
    state.startError ??
    state.formError ??
    state.transient ??
    (state.statusResult?.message ? { raw: state.statusResult.message } : null) ??
    (state.startResult?.message ? { raw: state.startResult.message } : null) ?? {
      key: kind === "form" ? "connections.authFormWaiting" : "connections.authWaiting",
    }
  );
}
