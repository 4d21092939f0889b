// "Advanced settings" of a session: its agent prompt, model, provider policy and loaded skills and
// tools, saved together. A side sheet that clicking outside does not close; it starts afresh
// whenever it opens for another session.
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { Dialog } from "@base-ui/react/dialog";
import { useQuery } from "@tanstack/react-query";
import { ChevronDown, Loader2, X } from "lucide-react";
import { toast } from "sonner";
import { skillListQuery } from "@orvane/business/features/skills";
import { selectableToolsQuery } from "@orvane/business/features/tools";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { Button } from "@orvane/business/ui/button";
import { NativeSelect } from "@orvane/business/ui/native-select";
import { Textarea } from "@orvane/business/ui/textarea";
import { useModelList } from "../../api/list-models";
import { useSaveSessionCapabilities, useSessionMeta, type SessionMeta } from "../../api/session-meta";
import {
  MAX_AGENT_PROMPT,
  clampPrompt,
  policyText,
  promptLength,
  promptOf,
  readPolicy,
  roleNameOf,
  withPrompt,
  type PickerItem,
} from "../../model/session-capabilities";
import type { SessionRecord } from "../../model/session-record";
import { skillItem, toolItem } from "./capability-items";
import { ResourcePickerDialog } from "./resource-picker-dialog";

interface Draft {
  definition: Record<string, unknown> | null;
  prompt: string;
  model: string;
  policy: string;
  skills: string[];
  tools: string[];
}

const draftOf = (meta: SessionMeta): Draft => ({
  definition: meta.agent_definition,
  prompt: promptOf(meta.agent_definition),
  model: meta.model_name,
  policy: policyText(meta.llm_policy),
  skills: [...meta.selected_skill_ids],
  tools: [...meta.selected_tool_ids],
});

export function SessionCapabilityDrawer({
  session,
  open,
  onOpenChange,
}: {
  session: SessionRecord;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}) {
  const { t } = useConsoleLocale();
  const meta = useSessionMeta(session.id, open);
  const models = useModelList(open);
  const save = useSaveSessionCapabilities(session.id);
  const [draft, setDraft] = useState<Draft | null>(null);
  const [policyError, setPolicyError] = useState("");
  const [picker, setPicker] = useState<"skills" | "tools" | null>(null);
  const [wantSkills, setWantSkills] = useState(false);
  const [wantTools, setWantTools] = useState(false);
  const skills = useQuery({ ...skillListQuery(), enabled: open && wantSkills });
  const tools = useQuery({ ...selectableToolsQuery(), enabled: open && wantTools });

  // Each opening (and another session) starts from the saved meta.
  useEffect(() => {
    setDraft(null);
    setPolicyError("");
    setPicker(null);
  }, [open, session.id]);
  useEffect(() => {
    if (open && !draft && meta.data && !meta.isFetching) setDraft(draftOf(meta.data));
  }, [open, draft, meta.data, meta.isFetching]);

  const skillItems = useMemo(() => (skills.data ?? []).map(skillItem), [skills.data]);
  const toolItems = useMemo(() => (tools.data ?? []).map(toolItem), [tools.data]);

  const submit = () => {
    if (!draft || save.isPending) return;
    const policy = readPolicy(draft.policy);
    if (!policy.ok) {
      setPolicyError(t(policy.error));
      return;
    }
    save.mutate(
      {
        agent_definition: draft.definition,
        model_name: draft.model,
        llm_policy: policy.value,
        selected_skill_ids: draft.skills,
        selected_tool_ids: draft.tools,
      },
      {
        onSuccess: () => onOpenChange(false),
        onError: (failure) =>
          toast.error((failure as Error)?.message || t("sessions.notice.saveAdvancedSettingsFailed")),
      },
    );
  };

  const update = (change: Partial<Draft>) => setDraft((current) => (current ? { ...current, ...change } : current));
  const loaded = meta.data?.agent_definition ?? null;
  const roleName = draft ? roleNameOf(draft.definition) : "";

  return (
    <Dialog.Root open={open} onOpenChange={(next) => !save.isPending && onOpenChange(next)} disablePointerDismissal>
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-40 bg-black/30" />
        <Dialog.Popup
          data-testid="session-capability-drawer"
          className="fixed inset-y-0 right-0 z-40 flex w-[min(100vw,46rem)] flex-col border-l border-zinc-200 bg-white text-zinc-900 shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950 dark:text-zinc-100"
        >
          <div className="flex items-start gap-3 border-b border-zinc-200 p-4 dark:border-zinc-800">
            <div className="flex min-w-0 flex-1 flex-col gap-1">
              <Dialog.Title className="text-base font-semibold">{t("sessions.capability.title")}</Dialog.Title>
              <Dialog.Description className="text-sm text-zinc-500 dark:text-zinc-400">
                {t("sessions.capability.description")}
              </Dialog.Description>
            </div>
            <Dialog.Close
              aria-label={t("common.cancel")}
              className="rounded p-1 text-zinc-500 hover:bg-zinc-100 hover:text-zinc-900 dark:hover:bg-zinc-800 dark:hover:text-zinc-100"
            >
              <X className="size-4" aria-hidden />
            </Dialog.Close>
          </div>
          <div className="min-h-0 flex-1 overflow-y-auto p-4">
            {!draft ? (
              <p className="text-sm text-zinc-500" aria-busy="true">
                {t("sessions.capability.loading")}
              </p>
            ) : (
              <div className="flex flex-col gap-4">
                <Section
                  title={t("sessions.capability.agentPromptTitle")}
                  description={t("sessions.capability.agentPromptDescription")}
                >
                  {roleName && <p className="text-sm font-medium break-words">{roleName}</p>}
                  <Textarea
                    aria-label={t("sessions.capability.agentPromptField")}
                    placeholder={t("sessions.capability.agentPromptField")}
                    value={draft.prompt}
                    rows={8}
                    onChange={(event) => {
                      const definition = withPrompt(loaded, draft.definition, event.target.value);
                      update({ definition, prompt: clampPrompt(event.target.value) });
                    }}
                  />
                  <PromptCounter text={draft.prompt} />
                </Section>
                <Section
                  title={t("sessions.capability.runtimeConfigTitle")}
                  description={t("sessions.capability.runtimeConfigDescription")}
                >
                  <div className="flex flex-col gap-2 rounded-lg border border-zinc-200 p-3 dark:border-zinc-800">
                    <h4 className="text-sm font-medium">{t("sessions.capability.modelPolicyTitle")}</h4>
                    <p className="text-xs text-zinc-500 dark:text-zinc-400">
                      {t("sessions.capability.modelPolicyDescription")}
                    </p>
                    <NativeSelect
                      aria-label={t("sessions.capability.model")}
                      value={draft.model}
                      onChange={(event) => update({ model: event.target.value })}
                    >
                      <option value="">{t("common.defaultModel")}</option>
                      {(models.data ?? [])
                        .filter((model) => model.model_name)
                        .map((model) => (
                          <option key={model.model_name} value={model.model_name}>
                            {model.model_name}
                          </option>
                        ))}
                      {draft.model && !(models.data ?? []).some((m) => m.model_name === draft.model) && (
                        <option value={draft.model}>{draft.model}</option>
                      )}
                    </NativeSelect>
                    <Textarea
                      aria-label={t("sessions.capability.policy")}
                      aria-invalid={policyError ? true : undefined}
                      value={draft.policy}
                      rows={6}
                      spellCheck={false}
                      className="font-mono text-xs"
                      onChange={(event) => {
                        update({ policy: event.target.value });
                        setPolicyError("");
                      }}
                    />
                    {policyError && (
                      <p role="alert" className="text-xs text-red-600 dark:text-red-400">
                        {policyError}
                      </p>
                    )}
                  </div>
                  <ChosenItems
                    kind="skills"
                    label={t("common.loadedSkills")}
                    description={t("sessions.capability.loadedSkillsDescription")}
                    ids={draft.skills}
                    items={skills.data ? skillItems : null}
                    onRemove={(id) => update({ skills: draft.skills.filter((x) => x !== id) })}
                    onSelect={() => {
                      setWantSkills(true);
                      setPicker("skills");
                    }}
                  />
                  <ChosenItems
                    kind="tools"
                    label={t("common.loadedTools")}
                    description={t("sessions.capability.loadedToolsDescription")}
                    ids={draft.tools}
                    items={tools.data ? toolItems : null}
                    onRemove={(id) => update({ tools: draft.tools.filter((x) => x !== id) })}
                    onSelect={() => {
                      setWantTools(true);
                      setPicker("tools");
                    }}
                  />
                </Section>
              </div>
            )}
          </div>
          <div className="flex justify-end gap-2 border-t border-zinc-200 p-4 dark:border-zinc-800">
            <Button variant="outline" onClick={() => onOpenChange(false)} disabled={save.isPending}>
              {t("common.cancel")}
            </Button>
            <Button onClick={submit} disabled={!draft || save.isPending}>
              {save.isPending && <Loader2 className="animate-spin" aria-hidden />}
              {t("common.save")}
            </Button>
          </div>
          <ResourcePickerDialog
            open={picker === "skills"}
            label={t("common.loadedSkills")}
            items={skillItems}
            loading={skills.isPending}
            selected={draft?.skills ?? []}
            searchPlaceholder={t("agentDraft.searchSkills")}
            emptyText={t("common.noAvailableSkills")}
            confirmLabel={t("common.useLoadedSkills")}
            onCancel={() => setPicker(null)}
            onConfirm={(ids) => {
              update({ skills: ids });
              setPicker(null);
            }}
          />
          <ResourcePickerDialog
            open={picker === "tools"}
            label={t("common.loadedTools")}
            items={toolItems}
            loading={tools.isPending}
            selected={draft?.tools ?? []}
            searchPlaceholder={t("agentDraft.searchTools")}
            emptyText={t("common.noAvailableTools")}
            confirmLabel={t("common.useLoadedTools")}
            onCancel={() => setPicker(null)}
            onConfirm={(ids) => {
              update({ tools: ids });
              setPicker(null);
            }}
          />
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

function Section({ title, description, children }: { title: string; description: string; children: ReactNode }) {
  return (
    <details open className="group rounded-lg border border-zinc-200 dark:border-zinc-800">
      <summary className="flex cursor-pointer list-none items-start gap-2 p-3">
        <span className="flex min-w-0 flex-1 flex-col gap-0.5">
          <span className="text-sm font-semibold">{title}</span>
          <span className="text-xs text-zinc-500 dark:text-zinc-400">{description}</span>
        </span>
        <ChevronDown className="size-4 shrink-0 transition-transform group-open:rotate-180" aria-hidden />
      </summary>
      <div className="flex flex-col gap-3 px-3 pb-3">{children}</div>
    </details>
  );
}

function PromptCounter({ text }: { text: string }) {
  const { t, locale } = useConsoleLocale();
  const format = new Intl.NumberFormat(locale);
  return (
    <p className="self-end text-xs text-zinc-500 tabular-nums" data-slot="prompt-counter">
      {t("sessions.capability.agentPromptCounter", {
        count: format.format(promptLength(text)),
        max: format.format(MAX_AGENT_PROMPT),
      })}
    </p>
  );
}

function ChosenItems({
  kind,
  label,
  description,
  ids,
  items,
  onRemove,
  onSelect,
}: {
  kind: "skills" | "tools";
  label: string;
  description: string;
  ids: readonly string[];
  /** null until the items are loaded */
  items: readonly PickerItem[] | null;
  onRemove: (id: string) => void;
  onSelect: () => void;
}) {
  const { t } = useConsoleLocale();
  return (
    <div
      className="flex flex-col gap-2 rounded-lg border border-zinc-200 p-3 dark:border-zinc-800"
      data-slot={`chosen-${kind}`}
    >
      <div className="flex items-start gap-2">
        <div className="flex min-w-0 flex-1 flex-col gap-0.5">
          <h4 className="text-sm font-medium">{label}</h4>
          <p className="text-xs text-zinc-500 dark:text-zinc-400">{description}</p>
        </div>
        <Button variant="outline" size="sm" onClick={onSelect}>
          {t("common.select")}
        </Button>
      </div>
      {ids.length === 0 ? (
        <p className="text-xs text-zinc-500">
          {t("sessions.capability.noSelectionPrefix")}
          {label}
          {"。"}
        </p>
      ) : (
        <ul className="flex flex-wrap gap-1.5">
          {ids.map((id) => {
            const item = items?.find((candidate) => candidate.id === id);
            const unavailable = items !== null && !item;
            return (
              <li
                key={id}
                data-chip-id={id}
                data-unavailable={unavailable || undefined}
                className="flex max-w-full items-center gap-1 rounded-full border border-zinc-200 bg-zinc-50 py-0.5 pr-1 pl-2.5 text-xs dark:border-zinc-700 dark:bg-zinc-900"
              >
                <span className="truncate">{item?.title ?? id}</span>
                {unavailable && (
                  <span className="text-amber-600 dark:text-amber-400">
                    {t("sessions.capability.selectedUnavailable")}
                  </span>
                )}
                <button
                  type="button"
                  onClick={() => onRemove(id)}
                  aria-label={`${t("sessions.capability.removeCapability")} ${item?.title ?? id}`}
                  className="rounded-full p-0.5 text-zinc-500 hover:bg-zinc-200 hover:text-zinc-900 dark:hover:bg-zinc-800 dark:hover:text-zinc-100"
                >
                  <X className="size-3" aria-hidden />
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
