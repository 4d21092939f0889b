import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { RotateCw } from "lucide-react";
import { pageErrorText } from "../../../api/error-report";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { authService } from "../../../auth/auth-service";
import { useConsoleLocale } from "../../../i18n/console-locale-provider";
import { LanguageMenu } from "../../../i18n/language-menu";
import { Button } from "../../../ui/button";
import { ErrorAlert } from "../../../ui/feedback";
import { useRuntimeInstallRequested } from "../api/install-runtime-assets";
import { useComponents } from "../api/list-components";
import { useModels } from "../api/list-models";
import { useSetupState, type SetupState } from "../api/setup-state";
import {
  administratorReady,
  cardState,
  currentStep,
  SETUP_STEPS,
  STEP_TITLE_KEYS,
  stepConditions,
  type SetupStep,
  type StepConditions,
} from "../model/wizard-steps";
import { AdminStep } from "./admin-step";
import { ComponentsStep } from "./components-step";
import { FinishStep } from "./finish-step";
import { ModelStep } from "./model-step";
import { RootDirStep } from "./root-dir-step";
import { RuntimeStep } from "./runtime-step";
import { StepCard } from "./step-card";

function stepDescription(
  step: SetupStep,
  done: StepConditions,
  setup: SetupState,
  modelName: string,
  installing: boolean,
  t: (key: string, options?: Record<string, unknown>) => string,
): string {
  switch (step) {
    case "rootDir":
      return done.rootDir
        ? t("setup.rootDirConfigured", { path: setup.root_dir })
        : t("setup.rootDirDescription", { productName: t("app.productName") });
    case "admin":
      return t(done.admin ? "setup.adminConfigured" : "setup.adminDescription");
    case "model":
      return done.model ? t("setup.modelConfigured", { model: modelName }) : t("setup.modelDescription");
    case "runtime":
      if (setup.runtime_assets.ready) return t("setup.runtimeReady", { revision: setup.runtime_assets.revision });
      return t(installing ? "setup.runtimeInstallingDescription" : "setup.runtimeDescription");
    case "components":
      return t(done.components ? "setup.componentsReady" : "setup.componentsDescription");
    case "finish":
      return t("setup.finishDescription");
  }
}

export function SetupPage() {
  const { t } = useConsoleLocale();
  const [signedIn, setSignedIn] = useState(() => authService.hasSession());
  const setup = useSetupState();
  const early = stepConditions({ setup: setup.data, signedIn, modelCount: undefined, componentsReady: undefined });
  const adminReady = administratorReady(early);
  const models = useModels(adminReady);
  const components = useComponents(adminReady);
  const installRequested = useRuntimeInstallRequested();
  const done = stepConditions({
    setup: setup.data,
    signedIn,
    modelCount: models.data?.length,
    componentsReady: components.data?.ready,
  });
  const current = currentStep(done);
  const cards = useRef(new Map<SetupStep, HTMLElement>());
  const shownCurrent = useRef<SetupStep | null>(null);

  // Components become installable once the runtime assets are in: read them again then.
  const client = useQueryClient();
  const runtimeReady = setup.data?.runtime_assets.ready === true;
  useEffect(() => {
    if (runtimeReady) void client.invalidateQueries({ queryKey: consoleQueryKeys.fileProcessingComponents() });
  }, [runtimeReady, client]);

  const loading = setup.isPending || (adminReady && (models.isPending || components.isPending));

  // A newly current step scrolls into view.
  useEffect(() => {
    if (loading || shownCurrent.current === current) return;
    const first = shownCurrent.current === null;
    shownCurrent.current = current;
    if (!first) cards.current.get(current)?.scrollIntoView?.({ behavior: "smooth", block: "nearest" });
  }, [current, loading]);

  const productName = t("app.productName");
  const data = setup.data;
  const installing = Boolean(data?.runtime_assets.installing) || installRequested;

  function body(step: SetupStep) {
    if (!data) return null;
    switch (step) {
      case "rootDir":
        return <RootDirStep setup={data} />;
      case "admin":
        return <AdminStep enabled={done.rootDir} onSignedIn={() => setSignedIn(true)} />;
      case "model":
        return <ModelStep enabled={adminReady} />;
      case "runtime":
        return <RuntimeStep assets={data.runtime_assets} installing={installing} />;
      case "components":
        return components.data ? <ComponentsStep components={components.data} /> : null;
      case "finish":
        return <FinishStep />;
    }
  }

  const failure = setup.error ?? (adminReady ? (models.error ?? components.error) : null);

  return (
    <main className="min-h-screen bg-zinc-50 px-4 py-8 dark:bg-zinc-950" data-testid="setup-page">
      <div className="mx-auto flex w-full max-w-3xl flex-col gap-6">
        <header className="flex items-start gap-4">
          <img src="/orvane-logo.png" alt="" aria-hidden className="size-10 rounded-xl" />
          <div className="min-w-0 flex-1">
            <div className="text-xs font-medium tracking-wide text-zinc-500 uppercase dark:text-zinc-400">
              {productName}
            </div>
            <h1 className="text-xl font-semibold text-zinc-900 dark:text-zinc-50">{t("setup.title")}</h1>
            <p className="mt-1 text-sm text-zinc-500 dark:text-zinc-400">{t("setup.description")}</p>
          </div>
          <LanguageMenu showName />
        </header>
        {failure && !loading ? (
          <ErrorAlert className="flex items-center justify-between gap-3" data-testid="setup-read-error">
            <span>{pageErrorText(failure)}</span>
            <Button
              variant="outline"
              size="sm"
              onClick={() => {
                void setup.refetch();
                if (adminReady) {
                  void models.refetch();
                  void components.refetch();
                }
              }}
            >
              <RotateCw aria-hidden />
              {t("common.readAgain")}
            </Button>
          </ErrorAlert>
        ) : null}
        {loading || !data ? (
          setup.isError ? null : (
            <div
              aria-busy
              className="h-96 animate-pulse rounded-xl bg-zinc-200/70 dark:bg-zinc-800/70"
              data-testid="setup-loading"
            />
          )
        ) : (
          <ol className="flex flex-col gap-3">
            {SETUP_STEPS.map((step, index) => (
              <li key={step}>
                <StepCard
                  ref={(element) => {
                    if (element) cards.current.set(step, element);
                    else cards.current.delete(step);
                  }}
                  index={index}
                  step={step}
                  title={t(STEP_TITLE_KEYS[step])}
                  description={stepDescription(step, done, data, models.data?.[0]?.model_name ?? "", installing, t)}
                  state={cardState(step, done, current)}
                >
                  {body(step)}
                </StepCard>
              </li>
            ))}
          </ol>
        )}
      </div>
    </main>
  );
}
