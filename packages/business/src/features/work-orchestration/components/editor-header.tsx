import { LoaderCircle, Plus, Send } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { Version } from "../api/work-group-records";
import { Badge } from "../../../ui/badge";
import { Button } from "../../../ui/button";
import { NativeSelect } from "../../../ui/native-select";
import { SegmentedControl } from "../../../ui/segmented-control";
import { versionLabel, type EditorMode } from "../model/editor-rules";

export function useVersionText() {
  const { t } = useTranslation();
  return (version: Version) => {
    const label = versionLabel(version);
    return label.no === undefined ? t(label.key) : `v${label.no} ${t(label.key)}`;
  };
}

export interface EditorHeaderProps {
  title: string;
  mode: EditorMode;
  shownVersion: Version | null;
  versions: readonly Version[];
  versionsLoading: boolean;
  historyVersionId: string;
  historyLoading: boolean;
  publishing: boolean;
  onMode: (mode: EditorMode) => void;
  onChooseVersion: (versionId: string) => void;
  onPublish: () => void;
  onAddAgent: () => void;
}

/** The editor's title, version badge and select, mode toggle and the draft's actions. */
export function EditorHeader(props: EditorHeaderProps) {
  const { t } = useTranslation();
  const versionText = useVersionText();
  const description =
    props.mode === "production"
      ? t("workGroups.productionDescription")
      : props.mode === "draft"
        ? t("workGroups.draftDescription")
        : props.historyLoading
          ? t("workGroups.historyLoadingDescription")
          : t("workGroups.historyDescription");
  return (
    <header className="flex flex-col gap-1 border-b border-zinc-200 px-4 py-3 dark:border-zinc-800">
      <div className="flex flex-wrap items-center gap-2">
        <h2
          className="min-w-0 truncate text-base font-semibold text-zinc-900 dark:text-zinc-50"
          data-testid="work-group-title"
        >
          {props.title}
        </h2>
        <Badge data-testid="version-badge">
          {props.shownVersion ? versionText(props.shownVersion) : t("workGroups.version.versionGenerated")}
        </Badge>
        <div className="ml-auto flex flex-wrap items-center gap-2">
          <NativeSelect
            aria-label={t("workGroups.version.viewHistoricalVersionsAriaLabel")}
            className="w-[9.5rem]"
            disabled={props.versionsLoading || props.versions.length === 0}
            value={props.mode === "history" ? props.historyVersionId : ""}
            onChange={(event) => event.target.value && props.onChooseVersion(event.target.value)}
          >
            <option value="">{t("workGroups.version.version")}</option>
            {props.versions.map((v) => (
              <option key={v.version_id} value={v.version_id}>
                {versionText(v)}
              </option>
            ))}
          </NativeSelect>
          <SegmentedControl<EditorMode>
            label={t("workGroups.workArrangementModelAriaLabel")}
            value={props.mode}
            onChange={props.onMode}
            options={[
              { value: "production", label: t("workGroups.productionMode") },
              { value: "draft", label: t("workGroups.orchestrationMode") },
              { value: "history", label: t("workGroups.historicalVersion") },
            ]}
          />
          {props.mode === "draft" ? (
            <>
              <Button size="sm" variant="outline" onClick={props.onAddAgent}>
                <Plus aria-hidden />
                {t("workGroups.addAgent")}
              </Button>
              <Button size="sm" disabled={props.publishing} onClick={props.onPublish}>
                {props.publishing ? <LoaderCircle className="animate-spin" aria-hidden /> : <Send aria-hidden />}
                {t("workGroups.releaseLatestArrangement")}
              </Button>
            </>
          ) : null}
        </div>
      </div>
      <p className="text-xs text-zinc-500 dark:text-zinc-400" data-testid="mode-description">
        {description}
      </p>
    </header>
  );
}
