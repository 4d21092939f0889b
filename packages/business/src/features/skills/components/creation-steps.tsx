import { Check, Circle, CircleX, LoaderCircle } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { cn } from "../../../ui/cn";
import { StatusBadge, type StatusTone } from "../../../ui/status-badge";
import type { CreationMethod, CreationStep, StepId, StepStatus } from "../model/creation";

const STEP_TEXT: Record<CreationMethod, Record<StepId, [string, string]>> = {
  zip_import: {
    source: ["common.upload", "skillCreate.uploadDescription"],
    validate: ["skillCreate.baseValidation", "skillCreate.zipValidateDescription"],
    agent_process: ["skillCreate.submitHandling", "skillCreate.submitHandling"],
  },
  network_download: {
    source: ["skillCreate.link", "skillCreate.remoteSourceDescription"],
    validate: ["skillCreate.baseValidation", "skillCreate.remoteValidateDescription"],
    agent_process: ["skillCreate.submitHandling", "skillCreate.submitHandling"],
  },
  target_description: {
    source: ["skillCreate.targetDescription", "skillCreate.targetSourceDescription"],
    validate: ["skillCreate.requirementValidation", "skillCreate.targetValidateDescription"],
    agent_process: ["skillCreate.agentProcess", "skillCreate.targetMethodDescription"],
  },
};

const BADGE: Record<StepStatus, [string, StatusTone]> = {
  pending: ["observation.waiting", "neutral"],
  current: ["sessions.notice.running", "info"],
  done: ["agentFlow.statusDone", "success"],
  error: ["common.failed", "error"],
};

function StepIcon({ status }: { status: StepStatus }) {
  if (status === "current") return <LoaderCircle className="size-4 animate-spin text-sky-600" aria-hidden />;
  if (status === "done") return <Check className="size-4 text-emerald-600" aria-hidden />;
  if (status === "error") return <CircleX className="size-4 text-red-600" aria-hidden />;
  return <Circle className="size-4 text-zinc-300 dark:text-zinc-600" aria-hidden />;
}

/** The chosen method's steps as a vertical timeline; the method's input sits inside the source step. */
export function CreationSteps({
  method,
  steps,
  sourceInput,
  extra,
}: {
  method: CreationMethod;
  steps: CreationStep[];
  sourceInput: ReactNode;
  extra?: Partial<Record<StepId, ReactNode>>;
}) {
  const { t } = useTranslation();
  return (
    <ol className="flex flex-col" data-testid="creation-steps">
      {steps.map((step, index) => {
        const [title, description] = STEP_TEXT[method][step.id];
        const [badge, tone] = BADGE[step.status];
        return (
          <li
            key={step.id}
            data-step={step.id}
            data-status={step.status}
            className="relative flex gap-3 pb-5 last:pb-0"
          >
            {index < steps.length - 1 ? (
              <span
                aria-hidden
                className="absolute top-6 left-[9px] h-[calc(100%-1.25rem)] w-px bg-zinc-200 dark:bg-zinc-800"
              />
            ) : null}
            <span className="mt-0.5 flex size-5 shrink-0 items-center justify-center">
              <StepIcon status={step.status} />
            </span>
            <div className="flex min-w-0 flex-1 flex-col gap-1.5">
              <div className="flex items-center gap-2">
                <span className="text-sm font-medium text-zinc-900 dark:text-zinc-100">{t(title)}</span>
                <StatusBadge tone={tone}>{t(badge)}</StatusBadge>
              </div>
              <p className="text-xs text-zinc-500 dark:text-zinc-400">{t(description)}</p>
              {step.message ? (
                <div
                  data-testid={`step-message-${step.id}`}
                  className={cn(
                    "rounded-md px-3 py-2 text-xs break-words",
                    step.status === "error"
                      ? "bg-red-50 text-red-700 dark:bg-red-950/40 dark:text-red-300"
                      : step.status === "done"
                        ? "bg-zinc-900/5 text-zinc-800 dark:bg-zinc-100/10 dark:text-zinc-200"
                        : "bg-zinc-100 text-zinc-600 dark:bg-zinc-800 dark:text-zinc-300",
                  )}
                >
                  {step.message}
                </div>
              ) : null}
              {step.id === "source" ? sourceInput : null}
              {extra?.[step.id]}
            </div>
          </li>
        );
      })}
    </ol>
  );
}
