import { useTranslation } from "react-i18next";
import { StatusBadge } from "../../../ui/status-badge";
import { riskBadge, statusBadge } from "../model/tickets";

export function TicketStatusBadge({ status }: { status: string }) {
  const { t } = useTranslation();
  const badge = statusBadge(status);
  return <StatusBadge tone={badge.tone}>{badge.key ? t(badge.key) : badge.text}</StatusBadge>;
}

export function TicketRiskBadge({ risk }: { risk: string }) {
  const { t } = useTranslation();
  const badge = riskBadge(risk);
  return <StatusBadge tone={badge.tone}>{badge.key ? t(badge.key) : badge.text}</StatusBadge>;
}
