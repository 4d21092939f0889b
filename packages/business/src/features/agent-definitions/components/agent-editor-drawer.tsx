import { LoaderCircle } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { pageErrorText } from "../../../api/error-report";
import { Button } from "../../../ui/button";
import { Drawer, DrawerBody, DrawerFooter } from "../../../ui/drawer";
import type { AgentDefinition } from "../api/agent-records";
import { useModels } from "../api/list-models";
import { useSaveExpert } from "../api/save-expert";
import { canSave, saveBody, type AgentDraft } from "../model/agent-draft";
import { AgentDraftForm } from "./agent-draft-form";

export interface AgentEditorDrawerProps {
  /** the draft being edited; null when the drawer is closed */
  draft: AgentDraft | null;
  /** the personal definition being edited; null for a new definition or a copy */
  editing: AgentDefinition | null;
  onDraftChange: (draft: AgentDraft) => void;
  onClose: () => void;
}

/** The side drawer that edits one agent draft and saves it. Clicks outside it do not close it. */
export function AgentEditorDrawer({ draft, editing, onDraftChange, onClose }: AgentEditorDrawerProps) {
  const { t } = useTranslation();
  const save = useSaveExpert();
  const [modelsAsked, setModelsAsked] = useState(false);
  const models = useModels(draft !== null && modelsAsked);
  const title = editing
    ? t("agentDefinitions.editTitle")
    : draft?.sourceAgentDefinitionId
      ? t("agentDefinitions.copyEditTitle")
      : t("agentDefinitions.newAgent");

  const submit = () => {
    if (!draft || !canSave(draft, save.isPending)) return;
    save.mutate(saveBody(draft, editing), {
      onSuccess: () => {
        toast.success(editing ? t("agentDefinitions.updated") : t("agentDefinitions.created"));
        onClose();
      },
      onError: (error) => toast.error(pageErrorText(error)),
    });
  };

  return (
    <Drawer
      open={draft !== null}
      onOpenChange={(open, details) => {
        if (open || save.isPending || details.reason === "outside-press") return;
        onClose();
      }}
      data-testid="agent-editor-drawer"
      title={title}
      description={t("agentDefinitions.dialogDescription")}
      closeLabel={t("common.cancel")}
    >
      <form
        className="flex min-h-0 flex-1 flex-col"
        autoComplete="off"
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
      >
        <DrawerBody>
          {draft ? (
            <AgentDraftForm
              key={draft.id || `new:${draft.sourceAgentDefinitionId}`}
              draft={draft}
              onChange={onDraftChange}
              models={models.data ?? []}
              onRequestModels={() => setModelsAsked(true)}
            />
          ) : null}
        </DrawerBody>
        <DrawerFooter>
          <Button variant="outline" disabled={save.isPending} onClick={onClose}>
            {t("common.cancel")}
          </Button>
          <Button type="submit" disabled={!draft || !canSave(draft, save.isPending)}>
            {save.isPending ? <LoaderCircle className="animate-spin" aria-hidden /> : null}
            {t("common.save")}
          </Button>
        </DrawerFooter>
      </form>
    </Drawer>
  );
}
