import { X } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Link } from "react-router";
import { Button } from "../../../ui/button";
import { runtimeText } from "../model/editor-rules";
import type { GraphNode } from "../model/graph";

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-0.5">
      <dt className="text-xs text-zinc-500 dark:text-zinc-400">{label}</dt>
      <dd className="text-sm break-words text-zinc-900 dark:text-zinc-100">{children}</dd>
    </div>
  );
}

/** The settings of the agent chosen on the canvas, beside it. */
export function AgentDetailSheet({ node, onClose }: { node: GraphNode | null; onClose: () => void }) {
  const { t } = useTranslation();
  const roleLabel = node?.role === "management" ? t("agentFlow.roleManagement") : "Agent";
  const runtime = node ? runtimeText(node.runtimeStatus, node.lastRoundStatus) : null;
  return (
    <aside
      data-testid="agent-detail-sheet"
      aria-label={t("workGroups.detailSettings")}
      className="flex w-80 shrink-0 flex-col gap-4 overflow-auto border-l border-zinc-200 bg-white p-4 dark:border-zinc-800 dark:bg-zinc-950"
    >
      <header className="flex items-start gap-2">
        <div className="min-w-0 flex-1">
          <h2 className="text-sm font-semibold text-zinc-900 dark:text-zinc-50">
            {t("workGroups.detailSettings")} · {roleLabel}
          </h2>
          <p className="truncate text-xs text-zinc-500 dark:text-zinc-400">
            {node
              ? node.sessionId || node.nodeId || t("workGroups.detailNotSelected")
              : t("workGroups.detailNotSelected")}
          </p>
        </div>
        <Button variant="ghost" size="icon" aria-label={t("workGroups.closeDetail")} onClick={onClose}>
          <X aria-hidden />
        </Button>
      </header>
      {node ? (
        <dl className="flex flex-col gap-3">
          <Row label="Agent">{node.title}</Row>
          <Row label={t("common.roleColumn")}>{roleLabel}</Row>
          <Row label={t("workGroups.agentDetail.describe")}>
            {node.definition?.current_role.role_brief || t("workGroups.fallbackAgentDescription")}
          </Row>
          <Row label={t("workGroups.agentDetail.runningStatus")}>
            {runtime && "key" in runtime ? t(runtime.key) : runtime?.text}
          </Row>
          <Row label={t("workGroups.agentDetail.consume")}>
            {`${node.totalTokens} token / ${node.totalToolCalls} tool`}
          </Row>
          <Row label="Session">
            {node.sessionId ? (
              <Link className="underline" to={`/app/sessions?sessionId=${encodeURIComponent(node.sessionId)}`}>
                {node.sessionId}
              </Link>
            ) : (
              t("workGroups.agentDetail.workSessionCreated")
            )}
          </Row>
        </dl>
      ) : (
        <p className="text-sm text-zinc-500">{t("workGroups.detailEmpty")}</p>
      )}
    </aside>
  );
}
