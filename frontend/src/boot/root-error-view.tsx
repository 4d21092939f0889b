import { isRouteErrorResponse } from "react-router";
import { readStoredConsoleLocale } from "@orvane/business/i18n/locale";

// The root error view cannot rely on the dictionaries (they may be what
// failed to load), so it carries its own texts.
const ROOT_ERROR_TEXTS = {
  "en-US": {
    title: "Page load failed",
    description: "Refresh the page and try again.",
    badge: "Orvane load failed",
  },
  "zh-CN": {
    title: "页面加载失败",
    description: "请刷新页面后重试。",
    badge: "Orvane 加载失败",
  },
} as const;

export function rootErrorTexts(error: unknown, locale: string) {
  const texts = locale === "en-US" ? ROOT_ERROR_TEXTS["en-US"] : ROOT_ERROR_TEXTS["zh-CN"];
  let title: string = texts.title;
  let description: string = texts.description;
  if (isRouteErrorResponse(error)) {
    title = `${error.status} ${error.statusText}`.trim();
    if (typeof error.data === "string" && error.data) description = error.data;
  } else if (error instanceof Error && error.message) {
    description = error.message;
  }
  return { badge: texts.badge, title, description };
}

export function RootErrorView({ error }: { error: unknown }) {
  const { badge, title, description } = rootErrorTexts(error, readStoredConsoleLocale());
  return (
    <main className="flex min-h-screen items-center justify-center bg-zinc-50 px-6 py-12 text-zinc-900 dark:bg-zinc-950 dark:text-zinc-100">
      <section
        role="alert"
        className="flex w-full max-w-lg flex-col gap-3 rounded-xl border border-zinc-200 bg-white p-6 shadow-sm dark:border-zinc-800 dark:bg-zinc-900"
      >
        <span className="self-start rounded-full border border-zinc-300 px-2.5 py-0.5 text-xs font-medium text-zinc-600 dark:border-zinc-700 dark:text-zinc-300">
          {badge}
        </span>
        <h1 className="text-xl font-semibold tracking-tight">{title}</h1>
        <p className="text-sm break-words text-zinc-500 dark:text-zinc-400">{description}</p>
      </section>
    </main>
  );
}
