import { LoaderCircle, RotateCw } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/button";
import { StatusBadge, type StatusTone } from "../../../ui/status-badge";
import type { AutosaveState } from "../model/autosave";

const TONES: Record<AutosaveState["status"], StatusTone> = {
  saving: "info",
  dirty: "warning",
  saved: "success",
  error: "error",
  idle: "neutral",
};

/** The editor's save state; a failed save offers to send the kept text again. */
export function SaveBadge({ state, onRetry }: { state: AutosaveState; onRetry: () => void }) {
  const { t } = useTranslation();
  let label: string;
  switch (state.status) {
    case "saving":
      label = t("adminSkillEditor.saving");
      break;
    case "dirty":
      label = t("adminSkillEditor.waitAutosave");
      break;
    case "saved":
      label = t("adminSkillEditor.draftWritten");
      break;
    case "error":
      label = state.error || t("adminSkillEditor.saveFailed");
      break;
    case "idle":
      label = t("adminSkillEditor.written");
      break;
  }
  return (
    <span className="flex min-w-0 items-center gap-2">
      <StatusBadge
        tone={TONES[state.status]}
        data-testid="save-badge"
        data-save-status={state.status}
        className="max-w-[28rem] truncate"
        title={label}
      >
        {state.status === "saving" ? <LoaderCircle className="animate-spin" aria-hidden /> : null}
        <span className="truncate">{label}</span>
      </StatusBadge>
      {state.status === "error" ? (
        <Button variant="outline" size="sm" data-testid="save-retry" onClick={onRetry}>
          <RotateCw aria-hidden />
          {state.conflict ? t("adminSkillEditor.overwriteWithMine") : t("adminSkillEditor.retrySave")}
        </Button>
      ) : null}
    </span>
  );
}
