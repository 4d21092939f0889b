import { Plus, RefreshCw } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { DataTable, DataTableActions } from "../../../data-table";
import { Badge } from "../../../ui/badge";
import { Button } from "../../../ui/button";
import { EmptyState } from "../../../ui/feedback";
import { Switch } from "../../../ui/switch";
import type { AgentDefinition } from "../api/agent-records";
import { useVisibleExperts } from "../api/list-experts";
import { editTarget, emptyDraft, isPersonal, searchText, type AgentDraft } from "../model/agent-draft";
import { agentColumns } from "./agent-columns";
import { AgentEditorDrawer } from "./agent-editor-drawer";

export function AgentDefinitionsPage() {
  const { t } = useTranslation();
  const list = useVisibleExperts();
  const all = useMemo(() => list.data ?? [], [list.data]);
  const [showPublic, setShowPublic] = useState(true);
  const [draft, setDraft] = useState<AgentDraft | null>(null);
  const [editing, setEditing] = useState<AgentDefinition | null>(null);
  const personalCount = all.filter(isPersonal).length;
  const rows = useMemo(() => (showPublic ? all : all.filter(isPersonal)), [all, showPublic]);
  const columns = useMemo(
    () =>
      agentColumns(t, (def) => {
        const target = editTarget(def, all);
        setEditing(target.editing);
        setDraft(target.draft);
      }),
    [t, all],
  );
  const openNew = () => {
    setEditing(null);
    setDraft(emptyDraft());
  };

  return (
    <div className="flex min-w-0 flex-col gap-4 p-6" data-testid="agent-definitions-page">
      <DataTable<AgentDefinition>
        ariaLabel={t("agentDefinitions.title")}
        title={t("agentDefinitions.title")}
        columns={columns}
        data={rows}
        getRowId={(def) => def.id}
        getRowProps={(def) => ({ "data-agent-definition-id": def.id })}
        queryState={list}
        search={{ placeholder: t("agentDefinitions.searchPlaceholder"), getSearchText: searchText }}
        state={list.isPending ? <EmptyState title={t("common.loadingAgents")} /> : undefined}
        emptyState={
          all.length === 0 ? (
            <EmptyState
              title={t("agentDefinitions.agentsTitle")}
              description={t("agentDefinitions.emptyPersonalDescription")}
            />
          ) : (
            <EmptyState title={t("common.noMatches")} description={t("agentDefinitions.filterEmptyDescription")} />
          )
        }
        actions={
          <DataTableActions
            filters={
              <div className="flex items-center gap-2">
                <Switch
                  checked={showPublic}
                  onCheckedChange={setShowPublic}
                  aria-label={t("agentDefinitions.showPublicAgentsAriaLabel")}
                />
                <Badge>{`${t("common.personal")} ${personalCount}`}</Badge>
                <Badge>{`${t("agentDefinitions.public")} ${all.length - personalCount}`}</Badge>
              </div>
            }
            commands={
              <>
                <Button variant="outline" size="sm" disabled={list.isFetching} onClick={() => void list.refetch()}>
                  <RefreshCw className={list.isFetching ? "animate-spin" : undefined} aria-hidden />
                  {list.isFetching ? t("common.refreshing") : t("common.refresh")}
                </Button>
                <Button size="sm" onClick={openNew}>
                  <Plus aria-hidden />
                  {t("agentDefinitions.newAgent")}
                </Button>
              </>
            }
          />
        }
      />
      <AgentEditorDrawer draft={draft} editing={editing} onDraftChange={setDraft} onClose={() => setDraft(null)} />
    </div>
  );
}
