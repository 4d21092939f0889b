import { useTranslation } from "react-i18next";
import { StatusBadge } from "../../../ui/status-badge";
import { isToolAvailable } from "../model/tool-model";

export function AvailabilityBadge({ tool }: { tool: { ready: boolean; summary_status: string } }) {
  const { t } = useTranslation();
  return isToolAvailable(tool) ? (
    <StatusBadge tone="success">{t("common.available")}</StatusBadge>
  ) : (
    <StatusBadge tone="error">{t("common.unavailable")}</StatusBadge>
  );
}
