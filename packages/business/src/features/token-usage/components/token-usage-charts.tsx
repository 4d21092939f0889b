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

interface CurveLine {
  key: string;
  name: string;
  /** a chart colour, 1-based */
  color: number;
  width?: number;
}

/** The bucket labeller of a report, in the console's locale. */
function useBucketLabels(report: TokenUsageReport, locale: string) {
  return useMemo(() => bucketLabeller(report.range, locale, report.timezone), [report.range, report.timezone, locale]);
}

/** One card with a line per entry of `lines` over the labelled buckets of `data`. */
function CurveCard({
  title,
  testId,
  data,
  lines,
  yAxis,
  tooltip,
  animated = true,
}: {
  title: string;
  testId: string;
  /** rows holding a `label` for the axis and a value under each line's key */
  data: readonly object[];
  lines: readonly CurveLine[];
  yAxis: { width: number; compact?: boolean };
  tooltip?: React.ComponentProps<typeof Tooltip>;
  animated?: boolean;
}) {
  return (
    <ChartCard title={title} testId={testId}>
      <LineChart data={data as object[]} margin={{ top: 4, right: 8, bottom: 0, left: 0 }}>
        <CartesianGrid vertical={false} strokeOpacity={0.2} />
        <XAxis dataKey="label" {...axis} minTickGap={18} />
        <YAxis
          {...axis}
          width={yAxis.width}
          allowDecimals={yAxis.compact ? undefined : false}
          tickFormatter={yAxis.compact ? (v: number) => compactCount(v) : undefined}
        />
        <Tooltip {...tooltip} />
        <Legend wrapperStyle={{ fontSize: 12 }} />
        {lines.map((line) => (
          <Line
            key={line.key}
            type="monotone"
            dot={false}
            isAnimationActive={animated}
            dataKey={line.key}
            name={line.name}
            stroke={color(line.color)}
            strokeWidth={line.width ?? 2}
          />
        ))}
      </LineChart>
    </ChartCard>
  );
}

/** The token curve and the call curve of a report, side by side on wide screens. */
export function TokenUsageCurves({ report, locale }: { report: TokenUsageReport; locale: string }) {
  const { t } = useTranslation();
  const labels = useBucketLabels(report, locale);
  const data = useMemo(
    () => report.points.map((point) => ({ ...point, label: labels.short(point.start_at_ms) })),
    [report.points, labels],
  );
  const numberFormat = new Intl.NumberFormat(locale);
  const tooltip: React.ComponentProps<typeof Tooltip> = {
    labelFormatter: (_: unknown, payload: readonly { payload?: { start_at_ms?: number } }[]) => {
      const ms = payload?.[0]?.payload?.start_at_ms;
      return typeof ms === "number" ? labels.long(ms) : "";
    },
    formatter: (v) => numberFormat.format(Number(v)),
    contentStyle: { fontSize: 12, borderRadius: 8 },
  };
  return (
    <div className="grid gap-4 text-zinc-500 lg:grid-cols-2 dark:text-zinc-400">
      <CurveCard
        title={t("adminTokenUsage.tokenCurve")}
        testId="token-curve"
        data={data}
        yAxis={{ width: 44, compact: true }}
        tooltip={tooltip}
        lines={[
          { key: "prompt_tokens", name: t("adminTokenUsage.inputTokens"), color: 1 },
          { key: "cached_prompt_tokens", name: t("adminTokenUsage.cachedTokens"), color: 2 },
          { key: "completion_tokens", name: t("adminTokenUsage.outputTokens"), color: 3 },
          { key: "total_tokens", name: t("adminTokenUsage.totalTokens"), color: 5, width: 2.5 },
        ]}
      />
      <CurveCard
        title={t("adminTokenUsage.callCurve")}
        testId="call-curve"
        data={data}
        yAxis={{ width: 36 }}
        tooltip={tooltip}
        lines={[
          { key: "call_count", name: t("adminTokenUsage.modelCalls"), color: 4, width: 2.5 },
          { key: "tool_call_count", name: t("adminTokenUsage.toolCalls"), color: 1, width: 2.5 },
        ]}
      />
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
  const labels = useBucketLabels(report, locale);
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
    <CurveCard
      title={t("adminTokenUsage.userTokenCurve")}
      testId="user-curve"
      data={data}
      yAxis={{ width: 44, compact: true }}
      animated={false}
      lines={report.users.map((user, index) => ({
        key: user.user_id,
        name: displayNames[user.user_id] || user.user_id,
        color: USER_COLORS[index % USER_COLORS.length],
      }))}
    />
  );
}

export default TokenUsageCurves;
