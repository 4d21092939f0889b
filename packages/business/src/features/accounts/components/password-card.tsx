import { useState, type FormEvent } from "react";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { useConsoleLocale } from "../../../i18n/console-locale-provider";
import { Button } from "../../../ui/button";
import { Input, Label } from "../../../ui/input";
import { SectionCard } from "../../../ui/section-card";
import { changePassword } from "../api/change-password";
import {
  EMPTY_PASSWORD_DRAFT,
  passwordProblems,
  type PasswordDraft,
  type PasswordErrors,
} from "../model/account-forms";

const FIELDS: { field: keyof PasswordDraft; label: string; placeholder: string; autoComplete: string }[] = [
  {
    field: "oldPassword",
    label: "accountManagement.currentPassword",
    placeholder: "accountManagement.currentPasswordPlaceholder",
    autoComplete: "current-password",
  },
  {
    field: "newPassword",
    label: "accountManagement.newPassword",
    placeholder: "accountManagement.newPasswordPlaceholder",
    autoComplete: "new-password",
  },
  {
    field: "confirmPassword",
    label: "accountManagement.confirmNewPassword",
    placeholder: "accountManagement.confirmNewPasswordPlaceholder",
    autoComplete: "new-password",
  },
];

/** The passwords live only in this form's state and the one call; nothing is cached or stored. */
export function PasswordCard() {
  const { t } = useConsoleLocale();
  const [draft, setDraft] = useState<PasswordDraft>(EMPTY_PASSWORD_DRAFT);
  const [errors, setErrors] = useState<PasswordErrors>({});
  const [busy, setBusy] = useState(false);

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (busy) return;
    const problems = passwordProblems(draft);
    setErrors(problems);
    if (Object.keys(problems).length > 0) return;
    setBusy(true);
    try {
      await changePassword(draft.oldPassword, draft.newPassword);
      setDraft(EMPTY_PASSWORD_DRAFT);
      setErrors({});
      toast.success(t("accountManagement.passwordUpdated"));
    } catch (cause) {
      toast.error(shownErrorText(cause, t("accountManagement.passwordRequestFailed")));
    } finally {
      setBusy(false);
    }
  }

  const filled = draft.oldPassword !== "" && draft.newPassword !== "" && draft.confirmPassword !== "";

  return (
    <SectionCard title={t("accountManagement.changePassword")} data-testid="password-card">
      <form className="flex flex-col gap-4" onSubmit={(event) => void submit(event)} noValidate>
        {FIELDS.map(({ field, label, placeholder, autoComplete }) => (
          <div key={field} className="flex flex-col gap-1.5">
            <Label htmlFor={field}>{t(label)}</Label>
            <Input
              id={field}
              type="password"
              required
              autoComplete={autoComplete}
              placeholder={t(placeholder)}
              value={draft[field]}
              aria-invalid={errors[field] ? true : undefined}
              aria-describedby={errors[field] ? `${field}-error` : undefined}
              onChange={(event) => {
                const value = event.target.value;
                setDraft((d) => ({ ...d, [field]: value }));
                setErrors((e) => ({ ...e, [field]: undefined }));
              }}
            />
            {errors[field] ? (
              <p id={`${field}-error`} className="text-xs text-red-600 dark:text-red-400">
                {t(errors[field])}
              </p>
            ) : null}
          </div>
        ))}
        <div>
          <Button type="submit" disabled={!filled || busy}>
            {t("accountManagement.savePassword")}
          </Button>
        </div>
      </form>
    </SectionCard>
  );
}
