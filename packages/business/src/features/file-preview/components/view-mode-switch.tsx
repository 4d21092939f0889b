import { useTranslation } from "react-i18next";
import { SegmentedControl } from "../../../ui/segmented-control";
import { offersModeSwitch, type DisplayKind, type ViewMode } from "../model/display-kind";

/** The preview/source switch, for the kinds that have both views. */
export function ViewModeSwitch({
  kind,
  mode,
  onChange,
}: {
  kind: DisplayKind;
  mode: ViewMode;
  onChange: (mode: ViewMode) => void;
}) {
  const { t } = useTranslation();
  if (!offersModeSwitch(kind)) return null;
  return (
    <SegmentedControl
      label={t("filePreview.dialog.filePreview")}
      value={mode}
      onChange={onChange}
      options={[
        { value: "preview", label: t("filePreview.surface.previewMode") },
        { value: "source", label: t("filePreview.surface.sourceMode") },
      ]}
    />
  );
}
