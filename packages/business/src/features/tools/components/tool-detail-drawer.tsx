import { Trash2 } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Badge } from "../../../ui/badge";
import { Button } from "../../../ui/button";
import { Drawer, DrawerBody, DrawerFooter } from "../../../ui/drawer";
import { EmptyState } from "../../../ui/feedback";
import { StatusBadge } from "../../../ui/status-badge";
import type { Tool } from "../api/tool-records";
import { prettyJson, toolDisplayName, toolSourceLabel } from "../model/tool-model";
import { AvailabilityBadge } from "./tool-badges";

export interface ToolDetailDrawerProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  listRow: Tool | undefined;
  detail: Tool | null | undefined;
  removing: boolean;
  onRemove: (tool: Tool) => void;
}

function Section({ title, children }: { title: ReactNode; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-2">
      <h3 className="text-sm font-medium text-zinc-900 dark:text-zinc-100">{title}</h3>
      {children}
    </section>
  );
}

const codeClass =
  "max-h-[30vh] overflow-auto rounded-md border border-zinc-200 bg-zinc-50 p-3 font-mono text-xs whitespace-pre-wrap break-words text-zinc-800 dark:border-zinc-800 dark:bg-zinc-900 dark:text-zinc-200";

export function ToolDetailDrawer({ open, onOpenChange, listRow, detail, removing, onRemove }: ToolDetailDrawerProps) {
  const { t } = useTranslation();
  const title = (listRow && toolDisplayName(listRow)) || t("adminTools.toolDetailsTitle");
  const mcp = detail && (detail.mcp_server_name || detail.mcp_tool_name);
  return (
    <Drawer
      open={open}
      onOpenChange={onOpenChange}
      data-testid="tool-detail-drawer"
      title={title}
      description={t("adminTools.weMainlyViewToolInputDescription")}
      closeLabel={t("common.close")}
    >
      <DrawerBody>
        {detail ? (
          <div className="flex flex-col gap-5">
            <Section title={t("adminTools.toolSummary")}>
              <p className="text-sm text-zinc-700 dark:text-zinc-300">
                {detail.summary || t("adminTools.summaryTitle")}
              </p>
              <div className="flex flex-wrap items-center gap-2" data-testid="tool-detail-badges">
                <AvailabilityBadge tool={detail} />
                <Badge>{t(toolSourceLabel(detail))}</Badge>
                {detail.overrides_global ? <Badge>{t("adminTools.overridePublicTools")}</Badge> : null}
                {detail.summary_status !== "available" ? (
                  <StatusBadge tone="warning">{t("adminTools.summaryAvailable")}</StatusBadge>
                ) : null}
                {detail.ready ? null : (
                  <StatusBadge tone="error">{detail.readiness_reason || t("adminTools.notReady")}</StatusBadge>
                )}
              </div>
            </Section>
            {mcp ? (
              <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm">
                <dt className="text-zinc-500 dark:text-zinc-400">{t("adminTools.mcpServerLabel")}</dt>
                <dd className="break-all text-zinc-800 dark:text-zinc-200">{detail.mcp_server_name || "-"}</dd>
                <dt className="text-zinc-500 dark:text-zinc-400">{t("adminTools.mcpToolLabel")}</dt>
                <dd className="break-all text-zinc-800 dark:text-zinc-200">{detail.mcp_tool_name || "-"}</dd>
                <dt className="text-zinc-500 dark:text-zinc-400">{t("adminTools.connectionScope")}</dt>
                <dd className="break-all text-zinc-800 dark:text-zinc-200">
                  {detail.mcp_connection_cache_key || detail.mcp_connection_scope || "-"}
                </dd>
              </dl>
            ) : null}
            <Section title={t("adminTools.enterSchema")}>
              <pre className={codeClass} data-testid="tool-parameters">
                {prettyJson(detail.parameters)}
              </pre>
            </Section>
            <Section title={t("adminTools.toolresultOutputContract")}>
              {detail.output_contract.trim() ? (
                <pre className={codeClass}>{prettyJson(detail.output_contract)}</pre>
              ) : (
                <p className="text-sm text-zinc-500 dark:text-zinc-400">{t("adminTools.outputContractEmpty")}</p>
              )}
              <p className="text-xs text-zinc-500 dark:text-zinc-400">{t("adminTools.resultContractNote")}</p>
            </Section>
            <Section title={t("adminTools.approvalStrategy")}>
              <p className="text-sm text-zinc-700 dark:text-zinc-300">
                {detail.approval_required ? t("adminTools.defaultApproval") : t("preferences.workflowDirect")}
              </p>
            </Section>
            <Section title={t("adminTools.allowHost")}>
              <div className="flex flex-wrap gap-1.5">
                {detail.allowed_hosts.length ? (
                  detail.allowed_hosts.map((host) => <Badge key={host}>{host}</Badge>)
                ) : (
                  <Badge>{t("adminTools.unlimited")}</Badge>
                )}
              </div>
            </Section>
            <Section title={t("adminTools.sensitiveAction")}>
              <div className="flex flex-wrap gap-1.5">
                {detail.sensitive_actions.length ? (
                  detail.sensitive_actions.map((action) => <Badge key={action}>{action}</Badge>)
                ) : (
                  <Badge>{t("adminTools.unspecified")}</Badge>
                )}
              </div>
            </Section>
          </div>
        ) : (
          <EmptyState title={t("adminTools.toolTitle")} description={t("adminTools.detailEmptyDescription")} />
        )}
      </DrawerBody>
      <DrawerFooter className="sticky bottom-0 items-center justify-between bg-white dark:bg-zinc-950">
        {detail && !detail.ready ? (
          <StatusBadge tone="error">{t("adminTools.notReady")}</StatusBadge>
        ) : (
          <Badge>{listRow?.risk_level || t("adminTools.unspecified")}</Badge>
        )}
        {listRow?.cleanup_allowed ? (
          <Button variant="outline" size="sm" disabled={removing} onClick={() => onRemove(listRow)}>
            <Trash2 aria-hidden />
            {t("adminTools.cleanupUnavailableTool")}
          </Button>
        ) : null}
      </DrawerFooter>
    </Drawer>
  );
}
