import { Dialog } from "@base-ui/react/dialog";
import { FileArchive, Link2, LoaderCircle, Sparkles, X } from "lucide-react";
import { useReducer, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { Button } from "../../../ui/button";
import { cn } from "../../../ui/cn";
import { Input } from "../../../ui/input";
import { ProgressBar } from "../../../ui/progress-bar";
import { StatusBadge } from "../../../ui/status-badge";
import { Textarea } from "../../../ui/textarea";
import { useImportSkillURL } from "../api/import-skill-url";
import { useImportSkillZip } from "../api/import-skill-zip";
import { useRequestSkillCreation } from "../api/request-skill-creation";
import type { ImportResult } from "../api/skill-records";
import {
  creationReducer,
  freshSteps,
  initialCreation,
  isZipName,
  METHODS,
  sessionAddress,
  skillURLProblem,
  withSteps,
  type CreationMethod,
} from "../model/creation";
import { ConfirmDialog } from "../../../ui/confirm-dialog";
import { CreationSteps } from "./creation-steps";
import { ZipDropArea } from "./zip-drop-area";

const METHOD_CARDS: Record<CreationMethod, { title: string | null; description: string; icon: typeof Link2 }> = {
  zip_import: { title: "skillCreate.zipImport", description: "skillCreate.zipMethodDescription", icon: FileArchive },
  // The link method's title is a literal, the same in every language.
  network_download: { title: null, description: "skillCreate.githubUrlDescription", icon: Link2 },
  target_description: {
    title: "skillCreate.targetDescription",
    description: "skillCreate.targetMethodDescription",
    icon: Sparkles,
  },
};

export function SkillCreateDialog({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [state, dispatch] = useReducer(creationReducer, undefined, () => initialCreation());
  const zip = useImportSkillZip();
  const link = useImportSkillURL();
  const goal = useRequestSkillCreation();
  const [progress, setProgress] = useState(0);
  const pick = useRef<(() => void) | null>(null);
  const busy = zip.isPending || link.isPending || goal.isPending;
  const locked = busy || state.result !== null;

  function close() {
    if (busy) return;
    dispatch({ type: "reset" });
    zip.reset();
    link.reset();
    goal.reset();
    onOpenChange(false);
  }

  function imported(result: ImportResult, method: CreationMethod) {
    if (result.overwrite_required) {
      const skillName = result.name || result.skill_name;
      dispatch({
        type: "update",
        patch: {
          pendingOverwrite: { method, skillName },
          steps: withSteps(freshSteps(), {
            source: [
              "done",
              method === "network_download" ? t("skillCreate.remoteImporting", { url: state.url.trim() }) : "",
            ],
            validate: ["done", t("skillCreate.validationPassedName", { name: skillName })],
            agent_process: ["current", t("skillCreate.overwriteRequired")],
          }),
        },
      });
      return;
    }
    toast.success(t("skillCreate.importSuccess", { name: result.skill_name }));
    dispatch({ type: "reset" });
    onOpenChange(false);
  }

  function importFailed(error: unknown, patch: Partial<typeof state>) {
    const text = shownErrorText(error);
    dispatch({
      type: "update",
      patch: {
        ...patch,
        pendingOverwrite: null,
        steps: withSteps(freshSteps(), { source: ["current"], validate: ["error", text] }),
      },
    });
    toast.error(text);
  }

  function sendZip(overwrite: boolean) {
    const file = state.file;
    if (!file) return;
    setProgress(0);
    zip.mutate(
      { file, overwrite, onProgress: (fraction) => setProgress(fraction * 100) },
      {
        onSuccess: (result) => imported(result, "zip_import"),
        onError: (error) => importFailed(error, { file: null }),
      },
    );
  }

  function uploadZip() {
    const file = state.file;
    if (!file) {
      pick.current?.();
      return;
    }
    if (!isZipName(file.name)) {
      dispatch({
        type: "update",
        patch: { file: null, steps: withSteps(freshSteps(), { source: ["error", t("skillCreate.needZipFile")] }) },
      });
      return;
    }
    dispatch({
      type: "update",
      patch: {
        steps: withSteps(freshSteps(), { source: ["done"], validate: ["current", t("skillCreate.validatingZip")] }),
      },
    });
    sendZip(false);
  }

  function sendURL(overwrite: boolean) {
    link.mutate(
      { url: state.url.trim(), overwrite },
      { onSuccess: (result) => imported(result, "network_download"), onError: (error) => importFailed(error, {}) },
    );
  }

  function importURL() {
    const problem = skillURLProblem(state.url);
    if (problem) {
      const message = problem === "empty" ? t("skillCreate.needSkillMdUrl") : t("skillCreate.unavailableHttpsUrl");
      dispatch({ type: "update", patch: { steps: withSteps(freshSteps(), { source: ["error", message] }) } });
      return;
    }
    const url = state.url.trim();
    dispatch({
      type: "update",
      patch: {
        steps: withSteps(freshSteps(), {
          source: ["done", t("skillCreate.remoteImporting", { url })],
          validate: ["current", t("skillCreate.validatingRemote")],
        }),
      },
    });
    sendURL(false);
  }

  function submitGoal() {
    const text = state.goal.trim();
    if (!text) {
      dispatch({
        type: "update",
        patch: { steps: withSteps(freshSteps(), { source: ["error", t("skillCreate.needTargetDescription")] }) },
      });
      return;
    }
    const sourceMessage = t("skillCreate.targetMessage", { goal: text });
    dispatch({
      type: "update",
      patch: {
        steps: withSteps(freshSteps(), {
          source: ["done", sourceMessage],
          validate: ["current", t("skillCreate.validatingTarget")],
        }),
      },
    });
    goal.mutate(text, {
      onSuccess: (result) => {
        const sessionLabel = result.created_session_id ? ` #${result.created_session_id}` : "";
        dispatch({
          type: "update",
          patch: {
            result,
            steps: withSteps(freshSteps(), {
              source: ["done", sourceMessage],
              validate: ["done", t("skillCreate.targetSubmitted")],
              agent_process: ["done", t("skillCreate.agentSessionCreated", { sessionLabel })],
            }),
          },
        });
        toast.success(t("skillCreate.skillCreationRequestSubmittedSuccess"));
      },
      onError: (error) => importFailed(error, {}),
    });
  }

  function confirmOverwrite() {
    const pending = state.pendingOverwrite;
    if (!pending) return;
    if (pending.method === "zip_import") sendZip(true);
    else sendURL(true);
  }

  const method = state.method;
  let sourceInput: React.ReactNode;
  let action: React.ReactNode;
  if (method === "zip_import") {
    sourceInput = (
      <ZipDropArea
        file={state.file}
        disabled={locked}
        pickRef={pick}
        onFile={(file) => dispatch({ type: "fileChosen", file })}
      />
    );
    const label = zip.isPending
      ? t("skillCreate.actionUploading")
      : zip.isSuccess && !zip.data?.overwrite_required
        ? t("skillCreate.actionImported")
        : state.file
          ? t("common.upload")
          : t("common.chooseFile");
    action = (
      <Button data-testid="zip-action" disabled={locked} onClick={uploadZip}>
        {zip.isPending ? <LoaderCircle className="animate-spin" aria-hidden /> : null}
        {label}
      </Button>
    );
  } else if (method === "network_download") {
    sourceInput = (
      <Input
        type="url"
        data-testid="skill-url-input"
        aria-label={t("skillCreate.link")}
        placeholder="https://github.com/owner/repo/blob/main/skills/example/SKILL.md"
        value={state.url}
        disabled={locked}
        onChange={(event) => dispatch({ type: "urlChanged", url: event.target.value })}
      />
    );
    const label = link.isPending
      ? t("skillCreate.importing")
      : link.isSuccess && !link.data?.overwrite_required
        ? t("skillCreate.actionImported")
        : t("skillCreate.import");
    action = (
      <Button data-testid="url-action" disabled={locked} onClick={importURL}>
        {link.isPending ? <LoaderCircle className="animate-spin" aria-hidden /> : null}
        {label}
      </Button>
    );
  } else {
    sourceInput = (
      <Textarea
        data-testid="skill-goal-input"
        aria-label={t("skillCreate.targetDescription")}
        className="h-28 min-h-28 resize-none"
        placeholder={t("skillCreate.targetPlaceholder")}
        value={state.goal}
        disabled={locked}
        onChange={(event) => dispatch({ type: "goalChanged", goal: event.target.value })}
      />
    );
    const label = goal.isPending
      ? t("skillCreate.submitting")
      : state.result
        ? t("skillCreate.submitted")
        : t("common.submit");
    action = (
      <Button data-testid="goal-action" disabled={locked} onClick={submitGoal}>
        {goal.isPending ? <LoaderCircle className="animate-spin" aria-hidden /> : null}
        {label}
      </Button>
    );
  }

  return (
    <Dialog.Root open={open} onOpenChange={(next) => (next ? onOpenChange(true) : close())}>
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-50 bg-black/40" />
        <Dialog.Popup
          data-testid="skill-create-dialog"
          className="fixed top-1/2 left-1/2 z-50 flex max-h-[calc(100vh-2rem)] w-[min(94vw,52rem)] -translate-x-1/2 -translate-y-1/2 flex-col overflow-hidden rounded-xl border border-zinc-200 bg-white shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950"
        >
          <header className="flex items-start gap-3 border-b border-zinc-200 px-5 py-4 dark:border-zinc-800">
            <div className="min-w-0 flex-1">
              <Dialog.Title className="text-base font-semibold text-zinc-900 dark:text-zinc-50">
                {t("common.addSkill")}
              </Dialog.Title>
              <Dialog.Description className="text-sm text-zinc-500 dark:text-zinc-400">
                {t("skillCreate.selectingCreationMethodEnterProcess")}
              </Dialog.Description>
            </div>
            {busy ? null : (
              <Button variant="ghost" size="icon" aria-label={t("common.close")} onClick={close}>
                <X aria-hidden />
              </Button>
            )}
          </header>
          <div className="flex min-h-0 flex-1 flex-col gap-4 overflow-auto px-5 py-4">
            <h3 className="text-sm font-medium text-zinc-900 dark:text-zinc-100">{t("skillCreate.howCreate")}</h3>
            <div className="grid gap-3 sm:grid-cols-3" role="radiogroup" aria-label={t("skillCreate.howCreate")}>
              {METHODS.map((value) => {
                const card = METHOD_CARDS[value];
                const Icon = card.icon;
                return (
                  <button
                    key={value}
                    type="button"
                    role="radio"
                    aria-checked={method === value}
                    data-method={value}
                    disabled={locked}
                    onClick={() => dispatch({ type: "methodChosen", method: value })}
                    className={cn(
                      "flex flex-col gap-2 rounded-lg border border-zinc-200 p-3 text-left transition-colors hover:bg-zinc-50 disabled:opacity-60 dark:border-zinc-800 dark:hover:bg-zinc-900",
                      method === value &&
                        "border-zinc-900 ring-1 ring-zinc-900 dark:border-zinc-100 dark:ring-zinc-100",
                    )}
                  >
                    <span className="flex items-center justify-between gap-2">
                      <Icon className="size-4 text-zinc-500" aria-hidden />
                      <StatusBadge tone="success">{t("skillCreate.zipMethodBadge")}</StatusBadge>
                    </span>
                    <span className="text-sm font-medium text-zinc-900 dark:text-zinc-100">
                      {card.title ? t(card.title) : "GitHub / URL"}
                    </span>
                    <span className="text-xs text-zinc-500 dark:text-zinc-400">{t(card.description)}</span>
                  </button>
                );
              })}
            </div>
            <CreationSteps
              method={method}
              steps={state.steps}
              sourceInput={sourceInput}
              extra={{
                validate:
                  method === "zip_import" && zip.isPending ? (
                    <ProgressBar value={progress} label={t("skillCreate.actionUploading")} className="mt-1" />
                  ) : undefined,
              }}
            />
          </div>
          <footer className="flex items-center justify-end gap-2 border-t border-zinc-200 px-5 py-3 dark:border-zinc-800">
            <Button variant="outline" disabled={busy} onClick={close}>
              {t("skillCreate.closure")}
            </Button>
            {state.result && method === "target_description" ? (
              <Button
                onClick={() => {
                  const target = sessionAddress(state.result?.created_session_id ?? "");
                  close();
                  void navigate(target);
                }}
              >
                {t("skillCreate.viewProcessingProgress")}
              </Button>
            ) : (
              action
            )}
          </footer>
        </Dialog.Popup>
      </Dialog.Portal>
      <ConfirmDialog
        open={state.pendingOverwrite !== null}
        onOpenChange={(next) => (next ? undefined : dispatch({ type: "update", patch: { pendingOverwrite: null } }))}
        title={t("skillCreate.overwriteExistingSkill")}
        confirmLabel={t("skillCreate.confirmCoverage")}
        busy={busy}
        onConfirm={confirmOverwrite}
        testId="skill-overwrite-dialog"
      >
        <p className="text-sm break-words text-zinc-800 dark:text-zinc-200">
          {t("skillCreate.confirmOverwriteExisting", { name: state.pendingOverwrite?.skillName ?? "" })}
        </p>
      </ConfirmDialog>
    </Dialog.Root>
  );
}
