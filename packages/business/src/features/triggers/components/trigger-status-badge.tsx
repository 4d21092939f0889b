import { useTranslation } from "react-i18next";
import { StatusBadge } from "../../../ui/status-badge";

export function TriggerStatusBadge({ enabled }: { enabled: boolean }) {
  const { t } = useTranslation();
  return (
    <StatusBadge tone={enabled ? "success" : "neutral"}>
      {t(enabled ? "common.enabled" : "common.disabled")}
    </StatusBadge>
  );
}
