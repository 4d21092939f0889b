/** Chart colours 1 to 5 (theme variables when the style sheet defines them). */
export const CHART_COLORS = [
  "var(--chart-1, #2563eb)",
  "var(--chart-2, #0d9488)",
  "var(--chart-3, #f59e0b)",
  "var(--chart-4, #a855f7)",
  "var(--chart-5, #e11d48)",
];
