// One timeline node, drawn by kind. Redraws only when its node object, its
// running or deletable state or the callbacks change.
import { memo } from "react";
import type { TimelineNode, UserMessageNode } from "@/features/sessions";
import { cn } from "@orvane/business/ui/cn";
import { AssistantTurnView } from "./assistant-turn-view";
import { ToolMessageView } from "./tool-message-view";
import type { ResolveFileReferences } from "./file-references";
import { UserMessageView } from "./user-message-view";

export interface NodeActions {
  onDeleteMessage?: (node: UserMessageNode) => void;
  onOpenFile?: (path: string) => void;
  onDownloadFile?: (path: string) => void;
  loadStoredFile?: (fileId: string) => Promise<Blob>;
  onOpenStoredFile?: (fileId: string) => void;
  resolveFileReferences?: ResolveFileReferences;
}

interface NodeViewProps {
  node: TimelineNode;
  running: boolean;
  deletable: boolean;
  actions: NodeActions;
}

export const NodeView = memo(function NodeView({ node, running, deletable, actions }: NodeViewProps) {
  return (
    <div
      data-slot="timeline-node"
      data-node-id={node.id}
      data-node-kind={node.kind}
      data-running={running ? "true" : undefined}
      // Layout containment: a growing answer re-lays out its own node, not its neighbours.
      className={cn(
        "flex w-full flex-col [contain:layout_style]",
        node.kind === "user_message" ? "items-end" : "items-start",
      )}
    >
      {node.kind === "user_message" ? (
        <UserMessageView node={node} deletable={deletable} actions={actions} />
      ) : node.kind === "assistant_turn" ? (
        <AssistantTurnView node={node} running={running} actions={actions} />
      ) : node.kind === "tool_message" ? (
        <ToolMessageView node={node} running={running} actions={actions} />
      ) : (
        <UnknownNodeView />
      )}
    </div>
  );
});

/** A node of a kind this console does not know: nothing of it is interpreted. */
function UnknownNodeView() {
  return null;
}
