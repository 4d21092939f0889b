import { CircleAlert, Download, LoaderCircle } from "lucide-react";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { useConsoleLocale } from "../../../i18n/console-locale-provider";
import { Alert } from "../../../ui/alert";
import { Button } from "../../../ui/button";
import { ProgressBar } from "../../../ui/progress-bar";
import { useInstallRuntimeAssets } from "../api/install-runtime-assets";
import type { RuntimeAssets } from "../api/setup-state";
import { runtimeStageKey } from "../model/wizard-steps";

export function RuntimeStep({ assets, installing }: { assets: RuntimeAssets; installing: boolean }) {
  const { t } = useConsoleLocale();
  const install = useInstallRuntimeAssets();
  const stage = t(runtimeStageKey(assets.stage));
  const failed = assets.error !== "";

  const title = installing ? "setup.runtimeInstalling" : failed ? "setup.runtimeInstallFailed" : "setup.runtimeMissing";
  const text = failed && !installing ? assets.error : installing ? stage : t("setup.runtimeMissingDescription");

  function start() {
    install.mutate(undefined, { onError: (error) => toast.error(shownErrorText(error)) });
  }

  return (
    <div className="flex flex-col gap-4" data-testid="setup-runtime">
      <Alert
        variant={failed && !installing ? "destructive" : "default"}
        icon={installing ? <LoaderCircle aria-hidden className="animate-spin" /> : <CircleAlert aria-hidden />}
        title={t(title)}
      >
        {text}
      </Alert>
      {installing ? (
        <div className="flex flex-col gap-1.5">
          <div className="flex items-center justify-between text-xs text-zinc-600 dark:text-zinc-400">
            <span>{stage}</span>
            <span data-testid="setup-runtime-progress">{assets.progress}%</span>
          </div>
          <ProgressBar value={assets.progress} label={stage} />
        </div>
      ) : null}
      <div>
        <Button disabled={installing} onClick={start}>
          {installing ? <LoaderCircle aria-hidden className="animate-spin" /> : <Download aria-hidden />}
          {t(installing ? "setup.installingRuntime" : failed ? "setup.retryRuntimeInstall" : "setup.installRuntime")}
        </Button>
      </div>
    </div>
  );
}
