import { useConsoleLocale } from "../../../i18n/console-locale-provider";
import { ProgressBar } from "../../../ui/progress-bar";
import { passwordStrength } from "../model/admin-rules";

export function PasswordStrengthMeter({ password }: { password: string }) {
  const { t } = useConsoleLocale();
  const strength = passwordStrength(password);
  return (
    <div className="flex flex-col gap-1.5" data-testid="password-strength" data-value={strength.value}>
      <div className="flex items-center justify-between text-xs">
        <span className="font-medium text-zinc-700 dark:text-zinc-300">{t("setup.adminPasswordStrength")}</span>
        <span className="text-zinc-500 dark:text-zinc-400">{t(strength.labelKey)}</span>
      </div>
      <ProgressBar value={strength.value} label={t("setup.adminPasswordStrength")} />
    </div>
  );
}
