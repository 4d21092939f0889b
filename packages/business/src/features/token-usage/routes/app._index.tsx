import { lazy, Suspense } from "react";

// `/app` is also where the frame shows the session workspace, and the router loads this module
// there too: the page's own code (its range picker with the calendar among it) is fetched only
// when the page is drawn.
const TokenUsagePage = lazy(() =>
  import("../components/token-usage-page").then((module) => ({ default: module.TokenUsagePage })),
);

/** `/app` in the settings view: usage statistics. */
export default function DashboardRoute() {
  return (
    <Suspense fallback={null}>
      <TokenUsagePage />
    </Suspense>
  );
}
