import { TokenUsagePage } from "../components/token-usage-page";

/** `/app` in the settings view: usage statistics. */
export default function DashboardRoute() {
  return <TokenUsagePage />;
}
