import { t } from "../i18n/instance";
import { isConsoleApiError } from "./console-api-error";

// Errors a page has already put on screen itself; the global reporter skips them.
const shownErrors = new WeakSet<object>();

/** The error's own message when it has one, else the fallback text. */
export function pageErrorText(error: unknown, fallback?: string): string {
  if (error instanceof Error && error.message) return error.message;
  return fallback ?? t("auth.operationFailed");
}

export function markErrorShown(error: unknown): void {
  if (typeof error === "object" && error !== null) shownErrors.add(error);
}

/** For pages that show an error themselves: marks it and returns its text. */
export function shownErrorText(error: unknown, fallback?: string): string {
  markErrorShown(error);
  return pageErrorText(error, fallback);
}

/** Only server errors that are not sign-in failures and were not shown yet. */
export function shouldReportError(error: unknown): boolean {
  return isConsoleApiError(error) && error.kind !== "authentication" && !shownErrors.has(error);
}

/**
 * Shows the error after a zero-delay timer, so a caller's own catch block,
 * which runs first, can mark it as shown. Each error is shown once.
 */
export function reportErrorLater(error: unknown, show: (text: string) => void): void {
  setTimeout(() => {
    if (!shouldReportError(error)) return;
    markErrorShown(error);
    show(pageErrorText(error));
  }, 0);
}
