import { Dialog } from "@base-ui/react/dialog";
import { X } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { AgentDraftForm, useModels, type AgentDraft } from "../../agent-definitions";
import { Button } from "../../../ui/button";

export interface EditAgentState {
  agentId: string;
  draft: AgentDraft;
  title: string;
}

/** Edits an agent of the draft on this device only: saving stores a local override. */
export function EditAgentSheet(props: {
  state: EditAgentState | null;
  onChange: (state: EditAgentState) => void;
  onSave: () => void;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const { state } = props;
  const [modelsAsked, setModelsAsked] = useState(false);
  const models = useModels(state !== null && modelsAsked);
  const canSave = state !== null && state.draft.roleName.trim() !== "";
  return (
    <Dialog.Root open={state !== null} onOpenChange={(open) => (open ? undefined : props.onClose())}>
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-40 bg-black/30" />
        <Dialog.Popup
          data-testid="edit-agent-sheet"
          className="fixed top-0 right-0 z-40 flex h-full w-[min(100vw,36rem)] flex-col border-l border-zinc-200 bg-white shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950"
        >
          <header className="flex items-start gap-3 border-b border-zinc-200 px-5 py-4 dark:border-zinc-800">
            <div className="min-w-0 flex-1">
              <Dialog.Title className="truncate text-base font-semibold text-zinc-900 dark:text-zinc-50">
                {t("workGroups.editAgent")}
              </Dialog.Title>
              <Dialog.Description className="text-xs text-zinc-500 dark:text-zinc-400">
                {t("workGroups.agentEditor.editPropertiesAgentBoundAgent")}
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
              if (canSave) props.onSave();
            }}
          >
            <div className="min-h-0 flex-1 overflow-auto px-5 py-4">
              {state ? (
                <AgentDraftForm
                  key={state.agentId}
                  draft={state.draft}
                  onChange={(draft) => props.onChange({ ...state, draft, title: draft.roleName })}
                  models={models.data ?? []}
                  onRequestModels={() => setModelsAsked(true)}
                />
              ) : null}
            </div>
            <footer className="flex justify-end gap-2 border-t border-zinc-200 px-5 py-3 dark:border-zinc-800">
              <Button variant="outline" onClick={props.onClose}>
                {t("common.cancel")}
              </Button>
              <Button type="submit" disabled={!canSave}>
                {t("common.save")}
              </Button>
            </footer>
          </form>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
