import { FileText, LoaderCircle } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Drawer, DrawerBody } from "../../../ui/drawer";
import { Badge, EmptyState } from "../../../ui/feedback";
import { StatusBadge } from "../../../ui/status-badge";
import type { SkillDetail, SkillRecord } from "../api/skill-records";
import { isDraft, skillDisplayName, skillVersion, summaryStatusLabel } from "../model/skill-model";
import { AccessBadge } from "./skill-badges";

export interface SkillDetailDrawerProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  skillId: string;
  listRow: SkillRecord | undefined;
  detail: SkillDetail | null | undefined;
  loading: boolean;
  /** a resource path was clicked (leading slashes already removed) */
  onOpenResource: (path: string, detail: SkillDetail) => void;
}

/** The side drawer with one skill's text and resources. */
export function SkillDetailDrawer(props: SkillDetailDrawerProps) {
  const { t } = useTranslation();
  const { detail } = props;
  const title =
    (detail && skillDisplayName(detail)) ||
    (props.listRow && skillDisplayName(props.listRow)) ||
    props.skillId ||
    t("adminSkills.skillDetailsTitle");
  const summary = detail ? summaryStatusLabel(detail.summary_status) : null;
  return (
    <Drawer
      open={props.open}
      onOpenChange={props.onOpenChange}
      data-testid="skill-detail-drawer"
      title={title}
      description={t("adminSkills.detailsReadWhetherTheyEditedDescription")}
      closeLabel={t("common.close")}
    >
      <DrawerBody>
        {detail ? (
          <div className="flex flex-col gap-5">
            <div className="flex flex-wrap items-center gap-2" data-testid="skill-detail-badges">
              <Badge>
                {detail.assets_path.length} {t("adminSkills.resources")}
              </Badge>
              <AccessBadge skill={detail} />
              {isDraft(detail) ? <StatusBadge tone="warning">{t("workGroups.versionDraft")}</StatusBadge> : null}
              {summary && summary.tone === "warning" && summary.key ? (
                <StatusBadge tone="warning">{t(summary.key)}</StatusBadge>
              ) : null}
              <Badge>v{skillVersion(detail.meta)}</Badge>
            </div>
            <section className="flex flex-col gap-2">
              <h3 className="text-sm font-medium text-zinc-900 dark:text-zinc-100">{t("adminSkills.skillText")}</h3>
              <pre
                data-testid="skill-detail-text"
                className="max-h-[40vh] overflow-auto rounded-md border border-zinc-200 bg-zinc-50 p-3 font-sans text-sm whitespace-pre-wrap break-words text-zinc-800 dark:border-zinc-800 dark:bg-zinc-900 dark:text-zinc-200"
              >
                {detail.content}
              </pre>
            </section>
            <section className="flex flex-col gap-2">
              <h3 className="text-sm font-medium text-zinc-900 dark:text-zinc-100">{t("adminSkills.resourcePath")}</h3>
              {detail.assets_path.length === 0 ? (
                <p className="text-sm text-zinc-500 dark:text-zinc-400">{t("adminSkills.accompanyingResources")}</p>
              ) : (
                <ul className="flex flex-col gap-1">
                  {detail.assets_path.map((path) => (
                    <li key={path}>
                      <button
                        type="button"
                        onClick={() => props.onOpenResource(path.replace(/^\/+/, ""), detail)}
                        className="flex w-full items-center gap-2 rounded-md px-2 py-1 text-left font-mono text-xs text-zinc-700 hover:bg-zinc-100 dark:text-zinc-300 dark:hover:bg-zinc-800"
                      >
                        <FileText className="size-3.5 shrink-0" aria-hidden />
                        <span className="truncate">{path}</span>
                      </button>
                    </li>
                  ))}
                </ul>
              )}
            </section>
          </div>
        ) : props.loading ? (
          <EmptyState icon={<LoaderCircle className="animate-spin" />} title={t("common.reading")} />
        ) : (
          <EmptyState title={t("adminSkills.skillTitle")} description={t("adminSkills.detailEmptyDescription")} />
        )}
      </DrawerBody>
    </Drawer>
  );
}
