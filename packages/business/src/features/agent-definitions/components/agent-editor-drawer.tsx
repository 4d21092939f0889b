import { Dialog } from "@base-ui/react/dialog";
import { LoaderCircle, X } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { pageErrorText } from "../../../api/error-report";
import { Button } from "../../../ui/button";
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
    <Dialog.Root
      open={draft !== null}
      onOpenChange={(open, details) => {
        if (open || save.isPending || details.reason === "outside-press") return;
        onClose();
      }}
    >
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-40 bg-black/30" />
        <Dialog.Popup
          data-testid="agent-editor-drawer"
          className="fixed top-0 right-0 z-40 flex h-full w-[min(100vw,36rem)] flex-col border-l border-zinc-200 bg-white shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950"
        >
          <header className="flex items-start gap-3 border-b border-zinc-200 px-5 py-4 dark:border-zinc-800">
            <div className="min-w-0 flex-1">
              <Dialog.Title className="truncate text-base font-semibold text-zinc-900 dark:text-zinc-50">
                {title}
              </Dialog.Title>
              <Dialog.Description className="text-xs text-zinc-500 dark:text-zinc-400">
                {t("agentDefinitions.dialogDescription")}
              </Dialog.Description>
            </div>
            <Dialog.Close render={<Button variant="ghost" size="icon" aria-label={t("common.cancel")} />}>
              <X aria-hidden />
            </Dialog.Close>
          </header>
          <form
            className="flex min-h-0 flex-1 flex-col"
            autoComplete="off"
            onSubmit={(event) => {
              event.preventDefault();
              submit();
            }}
          >
            <div className="min-h-0 flex-1 overflow-auto px-5 py-4">
              {draft ? (
                <AgentDraftForm
                  key={draft.id || `new:${draft.sourceAgentDefinitionId}`}
                  draft={draft}
                  onChange={onDraftChange}
                  models={models.data ?? []}
                  onRequestModels={() => setModelsAsked(true)}
                />
              ) : null}
            </div>
            <footer className="flex justify-end gap-2 border-t border-zinc-200 px-5 py-3 dark:border-zinc-800">
              <Button variant="outline" disabled={save.isPending} onClick={onClose}>
                {t("common.cancel")}
              </Button>
              <Button type="submit" disabled={!draft || !canSave(draft, save.isPending)}>
                {save.isPending ? <LoaderCircle className="animate-spin" aria-hidden /> : null}
                {t("common.save")}
              </Button>
            </footer>
          </form>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
