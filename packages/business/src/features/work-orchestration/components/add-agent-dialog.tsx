import { Dialog } from "@base-ui/react/dialog";
import { ChevronDown, LoaderCircle } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import {
  AgentDraftForm,
  displayName,
  searchText,
  useModels,
  type AgentDefinition,
  type AgentDraft,
} from "../../agent-definitions";
import { Button } from "../../../ui/button";
import { cn } from "../../../ui/cn";
import { Input, Label } from "../../../ui/input";
import { SegmentedControl } from "../../../ui/segmented-control";

export type AddMode = "definition" | "custom";

export interface AddAgentState {
  mode: AddMode;
  definitionId: string;
  draft: AgentDraft;
  title: string;
}

export interface AddAgentDialogProps {
  /** the editor's state; null while closed */
  state: AddAgentState | null;
  definitions: readonly AgentDefinition[];
  saving: boolean;
  onChange: (state: AddAgentState) => void;
  onSave: () => void;
  onClose: () => void;
}

/** Adds an agent to the draft: from an agent definition, or as a custom temporary agent. */
export function AddAgentDialog({ state, definitions, saving, onChange, onSave, onClose }: AddAgentDialogProps) {
  const { t } = useTranslation();
  const [pickerOpen, setPickerOpen] = useState(false);
  const [query, setQuery] = useState("");
  const [modelsAsked, setModelsAsked] = useState(false);
  const models = useModels(state !== null && modelsAsked);
  const chosen = definitions.find((d) => d.id === state?.definitionId) ?? null;
  const matches = useMemo(() => {
    const q = query.trim().toLowerCase();
    return definitions.filter((d) => searchText(d).includes(q));
  }, [definitions, query]);
  const canSave = state !== null && !saving && (state.mode === "definition" || state.draft.roleName.trim() !== "");
  const custom = state?.mode === "custom";

  return (
    <Dialog.Root
      open={state !== null}
      onOpenChange={(open) => {
        if (!open && !saving) {
          setPickerOpen(false);
          setQuery("");
          onClose();
        }
      }}
    >
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-50 bg-black/40" />
        <Dialog.Popup
          data-testid="add-agent-dialog"
          className={cn(
            "fixed top-1/2 left-1/2 z-50 flex max-h-[90vh] -translate-x-1/2 -translate-y-1/2 flex-col gap-4 rounded-xl border border-zinc-200 bg-white p-5 shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950",
            custom ? "w-[min(94vw,44rem)]" : "w-[min(92vw,32rem)]",
          )}
        >
          <div className="flex flex-col gap-1">
            <Dialog.Title className="text-base font-semibold text-zinc-900 dark:text-zinc-50">
              {t("workGroups.addAgent")}
            </Dialog.Title>
            <Dialog.Description className="text-sm text-zinc-500 dark:text-zinc-400">
              {t("workGroups.agentEditor.agentCreateCustomTemporaryAgent")}
            </Dialog.Description>
          </div>
          {state ? (
            <form
              className="flex min-h-0 flex-col gap-4"
              autoComplete="off"
              onSubmit={(event) => {
                event.preventDefault();
                if (canSave) onSave();
              }}
            >
              <SegmentedControl<AddMode>
                label={t("workGroups.addAgent")}
                value={state.mode}
                onChange={(mode) => onChange({ ...state, mode })}
                options={[
                  { value: "definition", label: t("sessionList.selectAgent") },
                  { value: "custom", label: t("workGroups.agentEditor.customTemporaryAgent") },
                ]}
              />
              {custom ? (
                <div className="flex min-h-0 flex-col gap-3 overflow-auto">
                  <p className="text-xs text-zinc-500 dark:text-zinc-400">
                    {t("workGroups.agentEditor.agentDraftCreatedWorkArrangement")}
                  </p>
                  <AgentDraftForm
                    draft={state.draft}
                    onChange={(draft) => onChange({ ...state, draft })}
                    models={models.data ?? []}
                    onRequestModels={() => setModelsAsked(true)}
                  />
                </div>
              ) : (
                <div className="flex flex-col gap-1.5">
                  <Label>{t("common.agent")}</Label>
                  <Button
                    variant="outline"
                    className="justify-between"
                    aria-label={t("workGroups.agentEditor.openAgentSelectorAriaLabel")}
                    aria-expanded={pickerOpen}
                    onClick={() => setPickerOpen(!pickerOpen)}
                  >
                    <span className="truncate">
                      {chosen ? (displayName(chosen) ?? t("common.unnamedAgent")) : t("sessionList.selectAgent")}
                    </span>
                    <ChevronDown aria-hidden />
                  </Button>
                  {pickerOpen ? (
                    <div
                      className="flex max-h-[18rem] flex-col gap-2 rounded-md border border-zinc-200 p-2 dark:border-zinc-800"
                      data-testid="agent-picker"
                    >
                      <Input
                        aria-label={t("common.searchAgents")}
                        placeholder={t("sessionList.searchAgentPlaceholder")}
                        value={query}
                        onChange={(e) => setQuery(e.target.value)}
                      />
                      <p className="text-xs font-medium text-zinc-500 dark:text-zinc-400">
                        {t("workGroups.agentEditor.availableAgents")}
                      </p>
                      <ul className="min-h-0 overflow-auto" role="listbox" aria-label={t("common.agent")}>
                        {matches.length === 0 ? (
                          <li className="px-2 py-3 text-sm text-zinc-500">{t("sessionList.noAgents")}</li>
                        ) : (
                          matches.map((d) => (
                            <li key={d.id} role="option" aria-selected={d.id === state.definitionId}>
                              <button
                                type="button"
                                className={cn(
                                  "flex w-full flex-col rounded px-2 py-1.5 text-left hover:bg-zinc-100 dark:hover:bg-zinc-800",
                                  d.id === state.definitionId && "bg-zinc-100 dark:bg-zinc-800",
                                )}
                                onClick={() => {
                                  onChange({ ...state, definitionId: d.id });
                                  setPickerOpen(false);
                                  setQuery("");
                                }}
                              >
                                <span className="truncate text-sm font-medium text-zinc-900 dark:text-zinc-50">
                                  {displayName(d) ?? t("common.unnamedAgent")}
                                </span>
                                {d.current_role.role_brief ? (
                                  <span className="line-clamp-2 text-xs text-zinc-500 dark:text-zinc-400">
                                    {d.current_role.role_brief}
                                  </span>
                                ) : null}
                              </button>
                            </li>
                          ))
                        )}
                      </ul>
                    </div>
                  ) : null}
                </div>
              )}
              <div className="flex justify-end gap-2">
                <Button variant="outline" disabled={saving} onClick={onClose}>
                  {t("common.cancel")}
                </Button>
                <Button type="submit" disabled={!canSave}>
                  {saving ? <LoaderCircle className="animate-spin" aria-hidden /> : null}
                  {t("common.save")}
                </Button>
              </div>
            </form>
          ) : null}
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
