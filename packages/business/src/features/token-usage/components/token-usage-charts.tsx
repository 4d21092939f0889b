// The usage charts (Recharts), loaded on first use.
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { CartesianGrid, Legend, Line, LineChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import type { TokenUsageReport } from "../api/get-token-usage";
import { bucketLabeller } from "../model/bucket-labels";
import { compactCount } from "../model/token-formats";
import { CHART_COLORS } from "./chart-colors";

const color = (n: number) => CHART_COLORS[n - 1];

function ChartCard({ title, children, testId }: { title: string; children: React.ReactElement; testId: string }) {
  return (
    <section
      data-testid={testId}
      className="rounded-xl border border-zinc-200 bg-white p-4 dark:border-zinc-800 dark:bg-zinc-900"
    >
      <h3 className="mb-2 text-sm font-semibold text-zinc-900 dark:text-zinc-100">{title}</h3>
      <div className="h-48">
        <ResponsiveContainer width="100%" height="100%">
          {children}
        </ResponsiveContainer>
      </div>
    </section>
  );
}

const axis = { stroke: "currentColor", fontSize: 11, tickLine: false, axisLine: false } as const;

/** The token curve and the call curve of a report, side by side on wide screens. */
export function TokenUsageCurves({ report, locale }: { report: TokenUsageReport; locale: string }) {
  const { t } = useTranslation();
  const labels = useMemo(
    () => bucketLabeller(report.range, locale, report.timezone),
    [report.range, report.timezone, locale],
  );
  const data = useMemo(
    () => report.points.map((point) => ({ ...point, label: labels.short(point.start_at_ms) })),
    [report.points, labels],
  );
  const tooltip = {
    labelFormatter: (_: unknown, payload: readonly { payload?: { start_at_ms?: number } }[]) => {
      const ms = payload?.[0]?.payload?.start_at_ms;
      return typeof ms === "number" ? labels.long(ms) : "";
    },
    contentStyle: { fontSize: 12, borderRadius: 8 },
  };
  const numberFormat = new Intl.NumberFormat(locale);
  return (
    <div className="grid gap-4 text-zinc-500 lg:grid-cols-2 dark:text-zinc-400">
      <ChartCard title={t("adminTokenUsage.tokenCurve")} testId="token-curve">
        <LineChart data={data} margin={{ top: 4, right: 8, bottom: 0, left: 0 }}>
          <CartesianGrid vertical={false} strokeOpacity={0.2} />
          <XAxis dataKey="label" {...axis} minTickGap={18} />
          <YAxis {...axis} width={44} tickFormatter={(v: number) => compactCount(v)} />
          <Tooltip {...tooltip} formatter={(v) => numberFormat.format(Number(v))} />
          <Legend wrapperStyle={{ fontSize: 12 }} />
          <Line
            type="monotone"
            dot={false}
            dataKey="prompt_tokens"
            name={t("adminTokenUsage.inputTokens")}
            stroke={color(1)}
            strokeWidth={2}
          />
          <Line
            type="monotone"
            dot={false}
            dataKey="cached_prompt_tokens"
            name={t("adminTokenUsage.cachedTokens")}
            stroke={color(2)}
            strokeWidth={2}
          />
          <Line
            type="monotone"
            dot={false}
            dataKey="completion_tokens"
            name={t("adminTokenUsage.outputTokens")}
            stroke={color(3)}
            strokeWidth={2}
          />
          <Line
            type="monotone"
            dot={false}
            dataKey="total_tokens"
            name={t("adminTokenUsage.totalTokens")}
            stroke={color(5)}
            strokeWidth={2.5}
          />
        </LineChart>
      </ChartCard>
      <ChartCard title={t("adminTokenUsage.callCurve")} testId="call-curve">
        <LineChart data={data} margin={{ top: 4, right: 8, bottom: 0, left: 0 }}>
          <CartesianGrid vertical={false} strokeOpacity={0.2} />
          <XAxis dataKey="label" {...axis} minTickGap={18} />
          <YAxis {...axis} width={36} allowDecimals={false} />
          <Tooltip {...tooltip} formatter={(v) => numberFormat.format(Number(v))} />
          <Legend wrapperStyle={{ fontSize: 12 }} />
          <Line
            type="monotone"
            dot={false}
            dataKey="call_count"
            name={t("adminTokenUsage.modelCalls")}
            stroke={color(4)}
            strokeWidth={2.5}
          />
          <Line
            type="monotone"
            dot={false}
            dataKey="tool_call_count"
            name={t("adminTokenUsage.toolCalls")}
            stroke={color(1)}
            strokeWidth={2.5}
          />
        </LineChart>
      </ChartCard>
    </div>
  );
}

const USER_COLORS = [1, 4, 5, 2, 3];

/** One line per user over the report's buckets (0 where a user has no point). */
export function TokenUsageUserCurve({
  report,
  locale,
  displayNames = {},
}: {
  report: TokenUsageReport;
  locale: string;
  displayNames?: Record<string, string>;
}) {
  const { t } = useTranslation();
  const labels = useMemo(
    () => bucketLabeller(report.range, locale, report.timezone),
    [report.range, report.timezone, locale],
  );
  const data = useMemo(
    () =>
      report.points.map((point) => {
        const row: Record<string, number | string> = {
          label: labels.short(point.start_at_ms),
          start_at_ms: point.start_at_ms,
        };
        for (const user of report.users)
          row[user.user_id] = user.points.find((p) => p.start_at_ms === point.start_at_ms)?.total_tokens ?? 0;
        return row;
      }),
    [report, labels],
  );
  return (
    <ChartCard title={t("adminTokenUsage.userTokenCurve")} testId="user-curve">
      <LineChart data={data}>
        <CartesianGrid vertical={false} strokeOpacity={0.2} />
        <XAxis dataKey="label" {...axis} minTickGap={18} />
        <YAxis {...axis} width={44} tickFormatter={(v: number) => compactCount(v)} />
        <Tooltip />
        <Legend wrapperStyle={{ fontSize: 12 }} />
        {report.users.map((user, index) => (
          <Line
            key={user.user_id}
            type="monotone"
            dot={false}
            isAnimationActive={false}
            dataKey={user.user_id}
            name={displayNames[user.user_id] || user.user_id}
            stroke={color(USER_COLORS[index % USER_COLORS.length])}
            strokeWidth={2}
          />
        ))}
      </LineChart>
    </ChartCard>
  );
}

export default TokenUsageCurves;
