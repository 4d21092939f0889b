import { Handle, Position, type Node, type NodeHandle, type NodeProps } from "@xyflow/react";
import { ExternalLink } from "lucide-react";
import { memo } from "react";
import { useTranslation } from "react-i18next";
import { Link } from "react-router";
import { Badge } from "../../../ui/badge";
import { cn } from "../../../ui/cn";
import { CARD_HEIGHT, CARD_WIDTH, type GraphNode } from "../model/graph";
import { statusKey, tokenText } from "../model/card-text";

export type AgentCardNode = Node<{ node: GraphNode; selected: boolean; pending: boolean }, "agent-card">;

/** The side of a connection point: React Flow's handle, 6 px square, centred on the card's edge. */
const HANDLE_SIZE = 6;

/**
 * Where the card's two connection points sit, as React Flow measures them: the target centred on
 * the top edge, the source centred on the bottom edge. Given with every node (beside the card's
 * fixed size), they let the canvas draw arrows and leave cards outside the view out of the document
 * from the first frame, instead of drawing every card once only to measure it.
 */
export const CARD_HANDLES: NodeHandle[] = [
  {
    type: "target",
    position: Position.Top,
    x: (CARD_WIDTH - HANDLE_SIZE) / 2,
    y: -HANDLE_SIZE / 2,
    width: HANDLE_SIZE,
    height: HANDLE_SIZE,
  },
  {
    type: "source",
    position: Position.Bottom,
    x: (CARD_WIDTH - HANDLE_SIZE) / 2,
    y: CARD_HEIGHT - HANDLE_SIZE / 2,
    width: HANDLE_SIZE,
    height: HANDLE_SIZE,
  },
];

/**
 * One agent on the canvas: title and role, session link, a line of description, status and usage.
 * Memoised: a card redraws only when its own node changes, not when the canvas around it does.
 */
export const AgentCard = memo(function AgentCard({ data }: NodeProps<AgentCardNode>) {
  const { t } = useTranslation();
  const { node, selected, pending } = data;
  const roleLabel = node.role === "management" ? t("agentFlow.roleManagement") : "Agent";
  return (
    <div
      data-testid="agent-card"
      data-agent-id={node.agentId}
      role="group"
      aria-label={`${roleLabel} ${node.title}`}
      aria-pressed={selected}
      style={{ width: CARD_WIDTH, height: CARD_HEIGHT }}
      className={cn(
        "flex flex-col gap-1.5 rounded-lg border bg-white p-3 text-left shadow-sm dark:bg-zinc-900",
        selected
          ? "border-zinc-900 ring-2 ring-zinc-900/20 dark:border-zinc-100 dark:ring-zinc-100/20"
          : "border-zinc-200 dark:border-zinc-700",
      )}
    >
      <Handle type="target" position={Position.Top} isConnectableStart={false} className="!opacity-0" />
      <div className="flex min-w-0 items-center gap-2">
        <span
          className="min-w-0 flex-1 truncate text-sm font-semibold text-zinc-900 dark:text-zinc-50"
          title={node.title}
        >
          {node.title}
        </span>
        <Badge className="shrink-0">{roleLabel}</Badge>
        {node.sessionId ? (
          <Link
            to={`/app/sessions?sessionId=${encodeURIComponent(node.sessionId)}`}
            aria-label={t("agentFlow.enterSession")}
            className="nodrag nopan shrink-0 text-zinc-500 hover:text-zinc-900 dark:text-zinc-400 dark:hover:text-zinc-50"
            onClick={(event) => event.stopPropagation()}
          >
            <ExternalLink className="size-3.5" aria-hidden />
          </Link>
        ) : null}
      </div>
      <p className="truncate text-xs text-zinc-500 dark:text-zinc-400">
        {node.description || t("agentFlow.defaultDescription")}
      </p>
      <div className="mt-auto flex items-center gap-2 text-xs text-zinc-500 dark:text-zinc-400">
        <Badge>{t(statusKey(node.runtimeStatus, node.lastRoundStatus))}</Badge>
        <span>{tokenText(node.totalTokens)}</span>
        <span>{`${node.totalToolCalls} tool`}</span>
      </div>
      <Handle
        type="source"
        position={Position.Bottom}
        isConnectableStart={pending}
        isConnectableEnd={false}
        className="!opacity-0"
      />
    </div>
  );
});
