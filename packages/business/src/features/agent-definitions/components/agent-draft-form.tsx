import { ChevronRight } from "lucide-react";
import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { Input, Label, NativeSelect } from "../../../ui/input";
import { Textarea } from "../../../ui/textarea";
import { cn } from "../../../ui/cn";
import type { ModelOption } from "../api/agent-records";
import { parsePolicyText, policyText, type AgentDraft } from "../model/agent-draft";

export interface AgentDraftFormProps {
  draft: AgentDraft;
  onChange: (draft: AgentDraft) => void;
  /** the model options, when loaded */
  models: readonly ModelOption[];
  /** the form asks for the model list (its advanced section was opened) */
  onRequestModels: () => void;
}

/**
 * The agent definition draft form, shared by the agents page and the work group editor. Mount it
 * with `key={draft.id}` so another draft starts fresh.
 */
export function AgentDraftForm({ draft, onChange, models, onRequestModels }: AgentDraftFormProps) {
  const { t } = useTranslation();
  const id = useId();
  const [advanced, setAdvanced] = useState(false);
  const [policy, setPolicy] = useState(() => policyText(draft.llmPolicy));
  const [policyError, setPolicyError] = useState("");
  const nameInvalid = draft.roleName.trim() === "";

  const readPolicy = (text: string) => {
    const result = parsePolicyText(text);
    if (result.ok) {
      setPolicyError("");
      onChange({ ...draft, llmPolicy: result.policy });
    } else {
      setPolicyError(result.message || t(result.errorKey));
    }
  };

  return (
    <div className="flex flex-col gap-4" data-testid="agent-draft-form">
      <div className="flex flex-col gap-1.5">
        <Label htmlFor={`${id}-name`}>{t("common.agentName")}</Label>
        <Input
          id={`${id}-name`}
          name="role-name"
          value={draft.roleName}
          aria-invalid={nameInvalid}
          aria-describedby={`${id}-name-help`}
          placeholder={t("agentDraft.namePlaceholder")}
          onChange={(e) => onChange({ ...draft, roleName: e.target.value })}
        />
        <p id={`${id}-name-help`} className="text-xs text-zinc-500 dark:text-zinc-400">
          {t("agentDraft.nameDescription")}
        </p>
      </div>
      <div className="flex flex-col gap-1.5">
        <Label htmlFor={`${id}-prompt`}>{t("common.agentPrompt")}</Label>
        <Textarea
          id={`${id}-prompt`}
          name="role-brief"
          className="h-28 resize-none"
          value={draft.roleBrief}
          aria-describedby={`${id}-prompt-help`}
          placeholder={t("agentDraft.promptPlaceholder")}
          onChange={(e) => onChange({ ...draft, roleBrief: e.target.value })}
        />
        <p id={`${id}-prompt-help`} className="text-xs text-zinc-500 dark:text-zinc-400">
          {t("agentDraft.promptDescription")}
        </p>
      </div>
      <div className="flex flex-col gap-3 rounded-md border border-zinc-200 dark:border-zinc-800">
        <button
          type="button"
          aria-expanded={advanced}
          className="flex items-center gap-2 px-3 py-2 text-left text-sm font-medium text-zinc-800 dark:text-zinc-200"
          onClick={() => {
            if (!advanced) onRequestModels();
            setAdvanced(!advanced);
          }}
        >
          <ChevronRight aria-hidden className={cn("size-4 transition-transform", advanced && "rotate-90")} />
          {t("agentDraft.advanced")}
        </button>
        {advanced ? (
          <div className="flex flex-col gap-4 px-3 pb-3">
            <div className="flex flex-col gap-1.5">
              <Label htmlFor={`${id}-model`}>{t("common.defaultModel")}</Label>
              <NativeSelect
                id={`${id}-model`}
                name="model-name"
                value={draft.modelName}
                onChange={(e) => onChange({ ...draft, modelName: e.target.value })}
              >
                <option value="">{t("common.defaultModel")}</option>
                {draft.modelName && !models.some((m) => m.model_name === draft.modelName) ? (
                  <option value={draft.modelName}>{draft.modelName}</option>
                ) : null}
                {models.map((model) => (
                  <option key={model.model_name} value={model.model_name}>
                    {model.model_name}
                  </option>
                ))}
              </NativeSelect>
              <p className="text-xs text-zinc-500 dark:text-zinc-400">{t("agentDraft.modelDescription")}</p>
            </div>
            <div className="flex flex-col gap-1.5">
              <Label htmlFor={`${id}-policy`}>{t("common.defaultProviderPolicy")}</Label>
              <Textarea
                id={`${id}-policy`}
                name="llm-policy"
                className="h-32 resize-none font-mono text-xs"
                spellCheck={false}
                value={policy}
                aria-invalid={policyError !== ""}
                placeholder={'{\n  "temperature": 0.2\n}'}
                onChange={(e) => {
                  setPolicy(e.target.value);
                  readPolicy(e.target.value);
                }}
                onBlur={(e) => readPolicy(e.target.value)}
              />
              {policyError ? (
                <p role="alert" data-testid="policy-error" className="text-xs text-red-600 dark:text-red-400">
                  {policyError}
                </p>
              ) : (
                <p className="text-xs text-zinc-500 dark:text-zinc-400">{t("agentDraft.policyDescription")}</p>
              )}
            </div>
          </div>
        ) : null}
      </div>
    </div>
  );
}
