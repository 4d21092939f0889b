import { useQueryClient } from "@tanstack/react-query";
import { Trash2 } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { Button } from "../../../ui/button";
import { definitionFromDraft, displayName, draftFromDefinition, emptyDraft } from "../../agent-definitions";
import { useAddAgent } from "../api/add-agent";
import { useAddEdge } from "../api/add-edge";
import { useCreateDraft } from "../api/create-draft";
import { useDeleteAgent } from "../api/delete-agent";
import { useDeleteEdge } from "../api/delete-edge";
import { agentDefinitionsQuery } from "../api/list-agent-definitions";
import { useVersions } from "../api/list-versions";
import { usePublishDraft } from "../api/publish-draft";
import { useVersionDetail } from "../api/version-detail";
import type { WorkGroupOverview } from "../api/work-group-records";
import {
  decideConnection,
  defaultHistoryVersion,
  readOnlyMessage,
  shownData,
  type EditorMode,
} from "../model/editor-rules";
import { buildGraph, nodeKeys } from "../model/graph";
import { dropStaleEntries, mergeLayout, moveNode, setOverride } from "../model/local-view";
import { AddAgentDialog, type AddAgentState } from "./add-agent-dialog";
import { AgentContextMenu, type MenuAction } from "./agent-context-menu";
import { AgentDetailSheet } from "./agent-detail-sheet";
import { EditAgentSheet, type EditAgentState } from "./edit-agent-sheet";
import { EditorHeader } from "./editor-header";
import { OrchestrationCanvas } from "./orchestration-canvas";
import { useLocalView } from "./use-local-view";

/** The editor of one work group. Mount it keyed by the group id so each group starts fresh. */
export function WorkGroupEditor({ overview }: { overview: WorkGroupOverview }) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const groupId: string = overview.work_group.work_group_id;
  const [mode, setMode] = useState<EditorMode>("production");
  const [historyId, setHistoryId] = useState("");
  const [selectedAgent, setSelectedAgent] = useState("");
  const [selectedEdge, setSelectedEdge] = useState("");
  const [detailAgent, setDetailAgent] = useState("");
  const [pending, setPending] = useState("");
  const [menu, setMenu] = useState<{ agentId: string; x: number; y: number } | null>(null);
  const [adding, setAdding] = useState<AddAgentState | null>(null);
  const [editing, setEditing] = useState<EditAgentState | null>(null);
  const [view, updateView] = useLocalView(groupId);

  const versions = useVersions(groupId);
  const versionList = useMemo(() => versions.data ?? [], [versions.data]);
  const fallbackHistory = defaultHistoryVersion(versionList, overview.work_group.active_version_id);
  const shownHistoryId = mode === "history" ? historyId || fallbackHistory?.version_id || "" : "";
  const detail = useVersionDetail(groupId, shownHistoryId);
  const shown = shownData(overview, mode, mode === "history" ? (detail.data ?? null) : null);

  const createDraft = useCreateDraft();
  const publish = usePublishDraft();
  const addAgent = useAddAgent();
  const removeAgent = useDeleteAgent();
  const addEdge = useAddEdge();
  const removeEdge = useDeleteEdge();

  // The local view follows the server's group: entries of agents that are in neither the published
  // set, the draft nor the shown version are dropped.
  const liveKeys = useMemo(
    () => nodeKeys([overview.agents.agents, overview.draft_agents?.agents ?? [], shown.agents]),
    [overview.agents.agents, overview.draft_agents, shown.agents],
  );
  useEffect(() => updateView((v) => dropStaleEntries(v, liveKeys)), [liveKeys, updateView]);

  const graph = useMemo(
    () =>
      buildGraph({
        agents: shown.agents,
        edges: shown.edges,
        managementSessionId: overview.work_group.management_session_id,
        view,
        draft: mode === "draft",
        texts: {
          managementTitle: t("workGroups.managementAgent"),
          managementDescription: t("workGroups.fallbackManagementDescription"),
          agentDescription: t("workGroups.fallbackAgentDescription"),
        },
      }),
    [shown.agents, shown.edges, overview.work_group.management_session_id, view, mode, t],
  );
  const nodeOf = (agentId: string) => graph.nodes.find((n) => n.agentId === agentId) ?? null;
  const draftMode = mode === "draft";
  const message = (key: string, options?: Record<string, string>) => toast(t(key, options));
  const clearSelections = () => {
    setPending("");
    setSelectedAgent("");
    setSelectedEdge("");
  };

  const switchMode = async (next: EditorMode) => {
    if (next === mode) return;
    if (next === "draft" && !overview.draft_version) {
      try {
        await createDraft.mutateAsync(groupId);
      } catch (error) {
        toast.error(shownErrorText(error));
        return;
      }
    }
    if (next === "history") {
      const target = historyId || fallbackHistory?.version_id || "";
      if (!target) {
        message("workGroups.noHistoryVersion");
        return;
      }
      setHistoryId(target);
    }
    setMode(next);
    clearSelections();
  };

  const chooseVersion = (versionId: string) => {
    setHistoryId(versionId);
    setMode("history");
    clearSelections();
    setDetailAgent("");
  };

  const doPublish = () =>
    publish.mutate(groupId, {
      onSuccess: () => {
        setMode("production");
        setHistoryId("");
        clearSelections();
        toast.success(t("workGroups.orchestratedVersionReleasedSuccess"));
      },
      onError: (error) => toast.error(shownErrorText(error)),
    });

  const openAddAgent = async () => {
    if (!draftMode) {
      message("workGroups.switchDraftFirst");
      return;
    }
    let definitions = client.getQueryData(agentDefinitionsQuery().queryKey);
    if (!definitions) {
      try {
        definitions = await client.fetchQuery(agentDefinitionsQuery());
      } catch (error) {
        toast.error(shownErrorText(error));
        definitions = [];
      }
    }
    const first = definitions[0];
    setAdding({ mode: first ? "definition" : "custom", definitionId: first?.id ?? "", draft: emptyDraft(), title: "" });
  };
  const definitions = client.getQueryData(agentDefinitionsQuery().queryKey) ?? [];

  const saveAddedAgent = () => {
    if (!adding) return;
    const custom = adding.mode === "custom";
    const chosen = definitions.find((d) => d.id === adding.definitionId) ?? null;
    const title = custom
      ? adding.draft.roleName.trim() || adding.title || "Agent"
      : (chosen && displayName(chosen)) || "Agent";
    addAgent.mutate(
      {
        id: groupId,
        agentDefinition: custom ? definitionFromDraft(adding.draft) : null,
        agentDefinitionId: custom ? "" : (chosen?.id ?? ""),
      },
      {
        onSuccess: () => {
          setAdding(null);
          toast.success(t("workGroups.agentCreated", { title }));
        },
        onError: (error) => toast.error(shownErrorText(error)),
      },
    );
  };

  const deleteEdges = (ids: string[]) => {
    if (!draftMode) {
      message(readOnlyMessage(mode));
      return;
    }
    for (const edgeId of ids) {
      if (graph.edges.some((e) => e.id === edgeId))
        removeEdge.mutate({ id: groupId, edgeId }, { onError: (error) => toast.error(shownErrorText(error)) });
    }
    setSelectedEdge("");
  };

  const selectAgent = (agentId: string) => {
    setMenu(null);
    if (!draftMode || !pending) {
      setSelectedAgent(agentId);
      setSelectedEdge("");
      return;
    }
    const decision = decideConnection(graph, pending, agentId);
    setPending("");
    switch (decision.kind) {
      case "clear":
        return;
      case "self":
        message("workGroups.selfConnectionBlocked");
        setSelectedAgent(decision.agentId);
        return;
      case "duplicate":
        message("workGroups.duplicatedConnection");
        setSelectedEdge(decision.edgeId);
        setSelectedAgent(decision.agentId);
        return;
      case "create": {
        const sourceTitle = nodeOf(decision.source)?.title ?? "";
        const targetTitle = nodeOf(decision.target)?.title ?? "";
        addEdge.mutate(
          { id: groupId, source: decision.source, target: decision.target },
          {
            onSuccess: () => message("workGroups.edgeCreated", { source: sourceTitle, target: targetTitle }),
            onError: (error) => toast.error(shownErrorText(error)),
          },
        );
        setSelectedAgent(decision.target);
        setSelectedEdge("");
      }
    }
  };

  const runMenu = (agentId: string, action: MenuAction) => {
    const node = nodeOf(agentId);
    if (!node) return;
    if (action === "view") {
      setSelectedAgent(agentId);
      setDetailAgent(agentId);
      return;
    }
    if (!draftMode) {
      message(readOnlyMessage(mode));
      return;
    }
    if (action === "edit") {
      const draft = node.definition ? draftFromDefinition(node.definition) : emptyDraft();
      setEditing({
        agentId,
        draft: { ...draft, id: draft.id || node.definitionId, roleName: draft.roleName || node.title },
        title: node.title,
      });
    } else if (action === "connect") {
      setPending(agentId);
      setSelectedAgent(agentId);
      setSelectedEdge("");
      message("workGroups.selectTargetAgent");
    } else if (action === "delete") {
      if (node.role === "management") {
        message("workGroups.managementCannotDelete");
        return;
      }
      removeAgent.mutate(
        { id: groupId, agentId: node.nodeId },
        { onError: (error) => toast.error(shownErrorText(error)) },
      );
      clearSelections();
      if (detailAgent === agentId) setDetailAgent("");
    }
  };

  const menuNode = menu ? nodeOf(menu.agentId) : null;
  return (
    <section className="flex min-h-0 min-w-0 flex-1 flex-col" data-testid="work-group-editor" data-mode={mode}>
      <EditorHeader
        title={overview.work_group.title}
        mode={mode}
        shownVersion={shown.version}
        versions={versionList}
        versionsLoading={versions.isPending}
        historyVersionId={shownHistoryId}
        historyLoading={mode === "history" && detail.isPending}
        publishing={publish.isPending}
        onMode={(next) => void switchMode(next)}
        onChooseVersion={chooseVersion}
        onPublish={doPublish}
        onAddAgent={() => void openAddAgent()}
      />
      <div className="flex min-h-0 flex-1">
        <div className="relative flex min-h-0 min-w-0 flex-1 flex-col">
          {selectedEdge ? (
            <div className="absolute top-2 left-2 z-10">
              <Button size="sm" variant="destructive" onClick={() => deleteEdges([selectedEdge])}>
                <Trash2 aria-hidden />
                {t("workGroups.graph.deleteConnection")}
              </Button>
            </div>
          ) : null}
          <OrchestrationCanvas
            graph={graph}
            selectedAgentId={selectedAgent}
            selectedEdgeId={selectedEdge}
            pendingSourceId={draftMode ? pending : ""}
            editable={draftMode}
            onSelectAgent={selectAgent}
            onSelectEdge={(edgeId) => {
              setSelectedEdge(edgeId);
              setSelectedAgent("");
            }}
            onAgentContextMenu={(agentId, x, y) => {
              setMenu({ agentId, x, y });
              setSelectedAgent(agentId);
            }}
            onConnectDrop={(target) => {
              if (pending && target !== pending) selectAgent(target);
            }}
            onDeleteEdges={deleteEdges}
            onPaneClick={() => setMenu(null)}
            onMoveNode={(agentId, position) => updateView((v) => moveNode(v, agentId, position))}
            onLayout={(positions) => updateView((v) => mergeLayout(v, positions))}
          />
        </div>
        {detailAgent ? <AgentDetailSheet node={nodeOf(detailAgent)} onClose={() => setDetailAgent("")} /> : null}
      </div>
      {menu && menuNode ? (
        <AgentContextMenu
          x={menu.x}
          y={menu.y}
          draft={draftMode}
          worker={menuNode.role !== "management"}
          onAction={(action) => runMenu(menu.agentId, action)}
          onClose={() => setMenu(null)}
        />
      ) : null}
      <AddAgentDialog
        state={adding}
        definitions={definitions}
        saving={addAgent.isPending}
        onChange={setAdding}
        onSave={saveAddedAgent}
        onClose={() => setAdding(null)}
      />
      <EditAgentSheet
        state={editing}
        onChange={setEditing}
        onClose={() => setEditing(null)}
        onSave={() => {
          if (!editing) return;
          updateView((v) =>
            setOverride(v, editing.agentId, {
              agentDefinition: definitionFromDraft(editing.draft),
              title: editing.title,
            }),
          );
          setEditing(null);
        }}
      />
    </section>
  );
}
