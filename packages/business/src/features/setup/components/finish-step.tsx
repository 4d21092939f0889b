import { CircleCheck } from "lucide-react";
import { useNavigate } from "react-router";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { useConsoleLocale } from "../../../i18n/console-locale-provider";
import { Button } from "../../../ui/button";
import { useCompleteSetup } from "../api/complete-setup";
import { SETUP_STEPS, STEP_TITLE_KEYS } from "../model/wizard-steps";

export function FinishStep() {
  const { t } = useConsoleLocale();
  const navigate = useNavigate();
  const complete = useCompleteSetup();

  function finish() {
    complete.mutate(undefined, {
      onSuccess: () => {
        toast.success(t("setup.completeSuccess"));
        void navigate("/app", { replace: true });
      },
      onError: (error) => toast.error(shownErrorText(error)),
    });
  }

  return (
    <div className="flex flex-col gap-4">
      <ul className="grid gap-2 sm:grid-cols-2 lg:grid-cols-3">
        {SETUP_STEPS.slice(0, 5).map((step) => (
          <li
            key={step}
            className="flex items-center gap-2 rounded-lg border border-zinc-200 px-3 py-2.5 dark:border-zinc-800"
          >
            <CircleCheck aria-hidden className="size-4 shrink-0 text-emerald-600 dark:text-emerald-400" />
            <div className="min-w-0">
              <div className="truncate text-sm font-medium text-zinc-900 dark:text-zinc-100">
                {t(STEP_TITLE_KEYS[step])}
              </div>
              <div className="text-xs text-zinc-500 dark:text-zinc-400">{t("setup.completed")}</div>
            </div>
          </li>
        ))}
      </ul>
      <div>
        <Button disabled={complete.isPending} onClick={finish}>
          {t(complete.isPending ? "setup.completing" : "setup.enterDashboard")}
        </Button>
      </div>
    </div>
  );
}
