// A tool call: a collapsible block with the tool's name, write-mode badge,
// status, its observation card or its input, output and error sections.
import { useState } from "react";
import { ChevronRight, Wrench } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { ToolMessageNode, ToolStatus, Translate } from "@/features/sessions";
import { cn } from "@orvane/business/ui/cn";
import { CopyButton } from "./copy-button";
import { FileLink, PathLinkedText } from "./file-link";
import { GeneratedImage, generatedImageFileId, IMAGE_TOOL_NAME } from "./generated-image";
import { splitWorkspacePaths } from "./markdown-links";
import type { NodeActions } from "./node-view";
import { ObservationCard } from "./observation-card";
import { toolWriteMode } from "./observation-model";
import { PulsingDots } from "./pulsing-dots";
import { useAttention } from "./use-attention";
import { usageHasCount, usageLabel } from "./usage-label";

const STATUS_LABELS: Record<ToolStatus, string> = {
  running: "sessions.tool.statusRunning",
  pending: "sessions.tool.statusPendingExecution",
  waiting_approval: "sessions.tool.statusWaitingApproval",
  waiting_pending: "sessions.tool.statusWaitingPending",
  error: "sessions.tool.statusExecutionFailed",
  done: "sessions.tool.statusDone",
};

const STATUS_TONES: Record<ToolStatus, string> = {
  running: "text-sky-700 dark:text-sky-300",
  pending: "text-sky-700 dark:text-sky-300",
  waiting_approval: "text-amber-700 dark:text-amber-300",
  waiting_pending: "text-amber-700 dark:text-amber-300",
  error: "text-red-600 dark:text-red-400",
  done: "text-emerald-700 dark:text-emerald-400",
};

/** The status label of a tool call (an unknown status shows as written). */
export function toolStatusLabel(status: string, t: Translate): string {
  const key = STATUS_LABELS[status as ToolStatus];
  return key ? t(key) : status;
}

function isActive(status: string) {
  return status === "pending" || status === "running";
}

/** The status text shown when a call has no input, output or error yet. */
export function toolFallbackText(node: ToolMessageNode, t: Translate): string {
  const toolName = node.internalToolId || t("sessions.tool.currentTool");
  switch (node.status) {
    case "error":
      return t("sessions.tool.fallbackError", { toolName });
    case "waiting_approval":
      return t("sessions.tool.fallbackWaitingApproval", { toolName });
    case "waiting_pending":
      return t("sessions.tool.fallbackWaitingPending", { toolName });
    case "pending":
      return t("sessions.tool.fallbackPending", { toolName });
    case "done":
      return t("sessions.tool.fallbackDone", { toolName });
    default:
      return t("sessions.tool.fallbackRunning", { toolName });
  }
}

export function ToolMessageView({
  node,
  running,
  actions,
}: {
  node: ToolMessageNode;
  running: boolean;
  actions: NodeActions;
}) {
  const { t } = useTranslation();
  const [collapsed, setCollapsed] = useState(node.defaultCollapsed);
  const active = isActive(node.status);
  const open = active || !collapsed;
  const attention = useAttention(node.attentionVersion);
  const writeMode = toolWriteMode(node);
  const waiting = node.status === "waiting_approval" || node.status === "waiting_pending";
  const sections = [
    { key: "input", title: t("timelineView.section.input"), text: node.inputPreview },
    { key: "output", title: t("timelineView.section.output"), text: node.outputPreview },
    {
      key: "error",
      title: waiting ? t("timelineView.section.pending") : t("timelineView.section.error"),
      text: node.errorMessage,
    },
  ];
  const copyText = sections
    .filter((section) => section.text !== "")
    .map((section) => `${section.title}\n${section.text}`)
    .join("\n\n");
  const allEmpty = copyText === "";
  const imageFileId = node.internalToolId === IMAGE_TOOL_NAME ? generatedImageFileId(node.observation) : "";
  return (
    <div
      data-slot="tool-message"
      data-status={node.status}
      data-attention={attention ? "true" : undefined}
      className={cn(
        "w-full rounded-xl border border-zinc-200 bg-white text-sm shadow-xs transition-colors duration-500 dark:border-zinc-800 dark:bg-zinc-900",
        running && "ring-1 ring-sky-300 dark:ring-sky-700",
        attention && "border-amber-300 bg-amber-50/60 dark:border-amber-700 dark:bg-amber-950/30",
      )}
    >
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setCollapsed(open)}
        disabled={active}
        className="flex w-full items-center gap-2 px-3 py-2 text-left"
      >
        <ChevronRight
          className={cn("size-3.5 shrink-0 text-zinc-400 transition-transform", open && "rotate-90")}
          aria-hidden
        />
        <Wrench className="size-3.5 shrink-0 text-zinc-500" aria-hidden />
        <span data-slot="tool-title" className="truncate font-medium text-zinc-800 dark:text-zinc-100">
          {node.internalToolId}
        </span>
        {writeMode && (
          <span
            data-slot="write-mode"
            title={t("sessions.tool.writeMode")}
            className="rounded bg-zinc-100 px-1.5 py-0.5 font-mono text-[0.7rem] text-zinc-600 dark:bg-zinc-800 dark:text-zinc-300"
          >
            {`op:${writeMode}`}
          </span>
        )}
        <span className="truncate text-xs text-zinc-500 dark:text-zinc-400">{node.metaLabel}</span>
        <span data-slot="tool-status" className={cn("ml-auto shrink-0 text-xs font-medium", STATUS_TONES[node.status])}>
          {toolStatusLabel(node.status, t)}
        </span>
      </button>
      {open && (
        <div className="flex flex-col gap-2 border-t border-zinc-100 px-3 py-2 dark:border-zinc-800">
          {node.observation ? (
            <ObservationCard
              observation={node.observation}
              toolName={node.internalToolId}
              inputPreview={node.inputPreview}
              outputPreview={node.outputPreview}
              previewPaths={node.previewPaths}
              onOpenFile={actions.onOpenFile}
            />
          ) : null}
          {imageFileId && actions.loadStoredFile && (
            <GeneratedImage
              fileId={imageFileId}
              alt={node.internalToolId}
              loadStoredFile={actions.loadStoredFile}
              onOpenStoredFile={actions.onOpenStoredFile}
            />
          )}
          {!node.observation && (
            <>
              {node.previewPaths.length > 0 && (
                <ToolSection title={t("timelineView.section.files")}>
                  <div className="flex flex-wrap gap-1">
                    {node.previewPaths.map((entry) => (
                      <FileLink key={entry.path} path={entry.path} onOpenFile={actions.onOpenFile} />
                    ))}
                  </div>
                </ToolSection>
              )}
              {node.inputPreview !== "" && (
                <ToolSection title={sections[0].title}>
                  <pre className={PRE}>
                    <PathLinkedText segments={splitWorkspacePaths(node.inputPreview)} onOpenFile={actions.onOpenFile} />
                  </pre>
                </ToolSection>
              )}
              {node.outputPreview !== "" ? (
                <ToolSection title={sections[1].title}>
                  <pre className={PRE}>{node.outputPreview}</pre>
                </ToolSection>
              ) : (
                active && (
                  <ToolSection title={sections[1].title}>
                    <span className="inline-flex items-center gap-1.5 text-xs text-zinc-500">
                      {t("sessions.tool.outputPlaceholder")}
                      <PulsingDots />
                    </span>
                  </ToolSection>
                )
              )}
              {node.errorMessage !== "" && (
                <ToolSection title={sections[2].title}>
                  <pre
                    className={cn(
                      PRE,
                      node.status === "error" ? "text-red-700 dark:text-red-300" : "text-amber-800 dark:text-amber-200",
                    )}
                  >
                    {node.errorMessage}
                  </pre>
                </ToolSection>
              )}
            </>
          )}
          {allEmpty && (
            <p data-slot="tool-fallback" className="text-xs text-zinc-500 dark:text-zinc-400">
              {toolFallbackText(node, t)}
            </p>
          )}
          <div className="flex items-center gap-2">
            {!allEmpty && (
              <CopyButton
                text={copyText}
                label={t("sessions.message.copyContent")}
                copiedLabel={t("sessions.message.copiedContent")}
              />
            )}
            {usageHasCount(node.modelUsage) && (
              <span data-slot="usage-label" className="text-xs text-zinc-500 dark:text-zinc-400">
                {usageLabel(node.modelUsage, t)}
              </span>
            )}
          </div>
        </div>
      )}
    </div>
  );
}

const PRE =
  "max-h-72 overflow-auto rounded-md bg-zinc-50 px-2.5 py-1.5 font-mono text-xs break-all whitespace-pre-wrap text-zinc-800 dark:bg-zinc-950 dark:text-zinc-200";

function ToolSection({ title, children }: { title: string; children: React.ReactNode }) {
  return (
    <div data-slot="tool-section">
      <div className="mb-0.5 text-xs font-medium text-zinc-500 dark:text-zinc-400">{title}</div>
      {children}
    </div>
  );
}
