import { useQuery } from "@tanstack/react-query";
import { Activity, RefreshCw } from "lucide-react";
import { lazy, Suspense, useState } from "react";
import { useTranslation } from "react-i18next";
import { pageErrorText } from "../../../api/error-report";
import { Button } from "../../../ui/button";
import { EmptyState } from "../../../ui/feedback";
import { tokenUsageQuery, type TokenUsageReport, type UsageTotals } from "../api/get-token-usage";
import { compactCount } from "../model/token-formats";
import { INITIAL_SELECTION, type RangeSelection } from "../model/usage-range";
import { CHART_COLORS } from "./chart-colors";
import { RangePicker } from "./range-picker";

const TokenUsageCurves = lazy(() => import("./token-usage-charts"));

const CARDS: { key: keyof UsageTotals; label: string; color: number; compact: boolean }[] = [
  { key: "prompt_tokens", label: "adminTokenUsage.inputTokens", color: 1, compact: true },
  { key: "cached_prompt_tokens", label: "adminTokenUsage.cachedTokens", color: 2, compact: true },
  { key: "completion_tokens", label: "adminTokenUsage.outputTokens", color: 3, compact: true },
  { key: "total_tokens", label: "adminTokenUsage.totalTokens", color: 5, compact: true },
  { key: "call_count", label: "adminTokenUsage.modelCalls", color: 4, compact: false },
  { key: "tool_call_count", label: "adminTokenUsage.toolCalls", color: 1, compact: false },
];

function Skeleton({ className }: { className: string }) {
  return <div className={`animate-pulse rounded-xl bg-zinc-100 dark:bg-zinc-800 ${className}`} />;
}

function Totals({ summary, locale }: { summary: UsageTotals; locale: string }) {
  const { t } = useTranslation();
  const number = new Intl.NumberFormat(locale);
  return (
    <div className="grid grid-cols-2 gap-3 md:grid-cols-3 xl:grid-cols-6" data-testid="usage-totals">
      {CARDS.map((card) => (
        <div
          key={card.key}
          title={number.format(summary[card.key])}
          className="rounded-xl border border-zinc-200 bg-white p-4 dark:border-zinc-800 dark:bg-zinc-900"
        >
          <div className="flex items-center gap-2 text-xs text-zinc-500 dark:text-zinc-400">
            <span className="size-2 rounded-full" style={{ background: CHART_COLORS[card.color - 1] }} />
            {t(card.label)}
          </div>
          <div
            className="mt-2 text-2xl font-semibold text-zinc-900 tabular-nums dark:text-zinc-50"
            data-testid={`usage-${card.key}`}
          >
            {card.compact ? compactCount(summary[card.key]) : number.format(summary[card.key])}
          </div>
        </div>
      ))}
    </div>
  );
}

function ModelTable({ report, locale }: { report: TokenUsageReport; locale: string }) {
  const { t } = useTranslation();
  const number = new Intl.NumberFormat(locale);
  const columns: (keyof UsageTotals)[] = [
    "prompt_tokens",
    "cached_prompt_tokens",
    "completion_tokens",
    "total_tokens",
    "call_count",
    "tool_call_count",
  ];
  const headers = ["inputTokens", "cachedTokens", "outputTokens", "totalTokens", "modelCalls", "toolCalls"];
  return (
    <section className="rounded-xl border border-zinc-200 bg-white dark:border-zinc-800 dark:bg-zinc-900">
      <h3 className="border-b border-zinc-200 px-4 py-3 text-sm font-semibold text-zinc-900 dark:border-zinc-800 dark:text-zinc-100">
        {t("adminTokenUsage.modelBreakdown")}
      </h3>
      <div className="overflow-x-auto">
        <table className="min-w-full text-sm" data-testid="usage-models">
          <thead>
            <tr className="text-left text-xs text-zinc-500 dark:text-zinc-400">
              <th className="px-4 py-2 font-medium">{t("adminTokenUsage.model")}</th>
              {headers.map((key) => (
                <th key={key} className="px-4 py-2 text-right font-medium">
                  {t(`adminTokenUsage.${key}`)}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {report.models.length === 0 ? (
              <tr>
                <td colSpan={7} className="px-4 py-6 text-center text-zinc-500 dark:text-zinc-400">
                  {t("adminTokenUsage.noUsage")}
                </td>
              </tr>
            ) : (
              report.models.map((model) => (
                <tr key={model.model_name} className="border-t border-zinc-100 dark:border-zinc-800">
                  <td className="px-4 py-2 font-medium text-zinc-900 dark:text-zinc-100">{model.model_name}</td>
                  {columns.map((column) => (
                    <td key={column} className="px-4 py-2 text-right text-zinc-700 tabular-nums dark:text-zinc-300">
                      {number.format(model.summary[column])}
                    </td>
                  ))}
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
    </section>
  );
}

/** The signed-in user's model usage over a chosen period. */
export function TokenUsagePage() {
  const { t, i18n } = useTranslation();
  const locale = i18n.language || "zh-CN";
  const [selection, setSelection] = useState<RangeSelection>(INITIAL_SELECTION);
  const usage = useQuery(tokenUsageQuery(selection));
  const report = usage.data;

  return (
    <div className="flex min-w-0 flex-col gap-4 p-6" data-testid="token-usage-page">
      <div className="flex items-center justify-between gap-3">
        <h1 className="text-xl font-semibold text-zinc-900 dark:text-zinc-50">{t("menu.dashboard")}</h1>
        <Button
          variant="outline"
          size="sm"
          onClick={() => void usage.refetch()}
          disabled={usage.isFetching}
          aria-label={t("common.refresh")}
        >
          <RefreshCw aria-hidden className={usage.isFetching ? "animate-spin" : undefined} />
          {t("common.refresh")}
        </Button>
      </div>
      <div className="flex flex-wrap items-center justify-between gap-3">
        <h2 className="text-base font-semibold text-zinc-900 dark:text-zinc-100">
          {t("dashboard.tokenUsageStatisticsTitle")}
        </h2>
        <RangePicker selection={selection} onChange={setSelection} locale={locale} />
      </div>
      {report ? (
        <>
          <Totals summary={report.summary} locale={locale} />
          <Suspense fallback={<Skeleton className="h-64" />}>
            <TokenUsageCurves report={report} locale={locale} />
          </Suspense>
          <ModelTable report={report} locale={locale} />
        </>
      ) : usage.isError ? (
        <EmptyState
          icon={<Activity aria-hidden />}
          title={t("adminTokenUsage.readFailed")}
          description={pageErrorText(usage.error)}
        >
          <Button variant="outline" size="sm" onClick={() => void usage.refetch()}>
            {t("adminTokenUsage.retry")}
          </Button>
        </EmptyState>
      ) : (
        <div data-testid="usage-skeleton" className="flex flex-col gap-4">
          <div className="grid grid-cols-2 gap-3 md:grid-cols-3 xl:grid-cols-6">
            {CARDS.map((card) => (
              <Skeleton key={card.key} className="h-24" />
            ))}
          </div>
          <div className="grid gap-4 lg:grid-cols-2">
            <Skeleton className="h-64" />
            <Skeleton className="h-64" />
          </div>
        </div>
      )}
    </div>
  );
}
