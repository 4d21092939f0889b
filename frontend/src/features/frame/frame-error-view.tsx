import { isRouteErrorResponse, useRouteError } from "react-router";
import { AppFrame } from "./app-frame";
import { useOptionalConsoleLocale } from "@orvane/business/i18n/console-locale-provider";

/** The card shown in place of a page under /app that failed to load or render. */
export function FrameErrorCard({ error }: { error: unknown }) {
  const { t } = useOptionalConsoleLocale();
  let title = t("root.pageLoadFailed");
  let description = t("root.refreshPageRetry");
  if (isRouteErrorResponse(error)) {
    title = `${error.status} ${error.statusText}`.trim();
    if (typeof error.data === "string") description = error.data;
  } else if (error instanceof Error) {
    description = error.message;
  }
  return (
    <div className="flex min-h-[calc(100vh-4rem)] items-center justify-center p-6">
      <div
        role="alert"
        className="w-full max-w-md rounded-xl border border-zinc-200 bg-white p-6 shadow-sm dark:border-zinc-800 dark:bg-zinc-900"
      >
        <h1 className="text-base font-semibold text-zinc-900 dark:text-zinc-50">{title}</h1>
        <p className="mt-2 text-sm break-words text-zinc-500 dark:text-zinc-400">{description}</p>
      </div>
    </div>
  );
}

/** Error view of /app: the frame stays, the error card replaces its content. */
export function FrameErrorView() {
  return <AppFrame replacement={<FrameErrorCard error={useRouteError()} />} />;
}
