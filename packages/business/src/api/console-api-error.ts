import { t } from "../i18n/instance";
import { envelopeCode, envelopeMessage } from "./envelope";

export type ConsoleApiErrorKind = "authentication" | "authorization" | "business" | "network";

/** The error of every failed call to the console server. */
export class ConsoleApiError extends Error {
  readonly code: number;
  readonly kind: ConsoleApiErrorKind;
  readonly status: number;

  constructor(message: string, options: { code?: number; kind: ConsoleApiErrorKind; status?: number }) {
    super(message);
    this.name = "ConsoleApiError";
    this.code = options.code ?? 0;
    this.kind = options.kind;
    this.status = options.status ?? 0;
  }
}

export function isConsoleApiError(error: unknown): error is ConsoleApiError {
  return error instanceof ConsoleApiError;
}

/** The kind follows the HTTP status alone. */
export function kindForStatus(status: number): ConsoleApiErrorKind {
  if (status === 401) return "authentication";
  if (status === 403) return "authorization";
  return "business";
}

/** Message for a failing HTTP status when the body offers none. */
export function statusMessage(status: number): string {
  if (status === 401) return t("auth.sessionInvalidRetry");
  if (status >= 500) return t("auth.serverUnavailable");
  return t("auth.requestFailed", { status });
}

/** The error for a reply with a failing HTTP status. */
export function errorForFailedStatus(status: number, body: unknown): ConsoleApiError {
  return new ConsoleApiError(envelopeMessage(body) || statusMessage(status), {
    code: envelopeCode(body),
    kind: kindForStatus(status),
    status,
  });
}

/** The error for a reply whose envelope could not be unwrapped. */
export function errorForUnwrapFailure(status: number, body: unknown, failure: unknown): ConsoleApiError {
  const unwrapText = failure instanceof Error && failure.message ? failure.message : t("auth.businessRequestFailed");
  return new ConsoleApiError(envelopeMessage(body) || unwrapText, {
    code: envelopeCode(body),
    kind: kindForStatus(status),
    status,
  });
}

/** A check that fails before any call, reported exactly like a refusal by the server. */
export function localCheckError(message: string): ConsoleApiError {
  return new ConsoleApiError(message, { code: 0, kind: "business", status: 400 });
}

export function networkError(cause: unknown): ConsoleApiError {
  const detail = cause instanceof Error ? cause.message : String(cause);
  return new ConsoleApiError(t("auth.networkRequestFailed", { detail }), {
    code: 0,
    kind: "network",
    status: 0,
  });
}

export function invalidResponseError(status: number): ConsoleApiError {
  return new ConsoleApiError(t("auth.invalidServerResponse"), { code: 0, kind: "business", status });
}
