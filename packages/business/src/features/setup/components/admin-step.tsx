import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState, type FormEvent } from "react";
import { useNavigate } from "react-router";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { authService } from "../../../auth/auth-service";
import { useConsoleLocale } from "../../../i18n/console-locale-provider";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { Button } from "../../../ui/button";
import { ErrorAlert } from "../../../ui/feedback";
import { Input } from "../../../ui/input";
import { useCreateAdmin } from "../api/create-admin";
import { ADMIN_USER_NAME_MAX_LENGTH, adminDraftProblem } from "../model/admin-rules";
import { Field } from "./field";
import { PasswordStrengthMeter } from "./password-strength-meter";

export function AdminStep({ enabled, onSignedIn }: { enabled: boolean; onSignedIn: () => void }) {
  const { t } = useConsoleLocale();
  const client = useQueryClient();
  const navigate = useNavigate();
  const createAdmin = useCreateAdmin();
  const [userName, setUserName] = useState("");
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const nameInput = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (enabled) nameInput.current?.focus();
  }, [enabled]);

  const rereadSetup = () => client.invalidateQueries({ queryKey: consoleQueryKeys.systemSetup() });

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (busy || !enabled) return;
    const problem = adminDraftProblem({ userName, password, confirmation });
    if (problem) {
      setError(t(problem));
      return;
    }
    setError("");
    setBusy(true);
    const name = userName.trim();
    let created = false;
    try {
      await createAdmin(name, password);
      created = true;
      await authService.loginWithPassword(name, password);
      onSignedIn();
      setPassword("");
      setConfirmation("");
      await rereadSetup();
      toast.success(t("setup.adminCreated"));
    } catch (cause) {
      const text = shownErrorText(cause);
      setError(text);
      toast.error(text);
      if (created) {
        await rereadSetup();
        void navigate("/login", { replace: true });
      }
    } finally {
      setBusy(false);
    }
  }

  return (
    <form className="flex flex-col gap-4" onSubmit={(event) => void submit(event)} noValidate>
      <Field id="setup-admin-user-name" label={t("setup.adminUserName")} hint={t("setup.adminUserNameDescription")}>
        <Input
          ref={nameInput}
          id="setup-admin-user-name"
          autoComplete="username"
          spellCheck={false}
          maxLength={ADMIN_USER_NAME_MAX_LENGTH}
          placeholder={t("setup.adminUserNamePlaceholder")}
          disabled={!enabled || busy}
          value={userName}
          onChange={(event) => setUserName(event.target.value)}
        />
      </Field>
      <div className="grid gap-4 sm:grid-cols-2">
        <Field id="setup-admin-password" label={t("setup.adminPassword")}>
          <Input
            id="setup-admin-password"
            type="password"
            autoComplete="new-password"
            disabled={!enabled || busy}
            value={password}
            onChange={(event) => setPassword(event.target.value)}
          />
        </Field>
        <Field id="setup-admin-password-confirmation" label={t("setup.adminPasswordConfirmation")}>
          <Input
            id="setup-admin-password-confirmation"
            type="password"
            autoComplete="new-password"
            disabled={!enabled || busy}
            value={confirmation}
            onChange={(event) => setConfirmation(event.target.value)}
          />
        </Field>
      </div>
      <PasswordStrengthMeter password={password} />
      <p className="text-xs text-zinc-500 dark:text-zinc-400">{t("setup.adminPasswordDescription")}</p>
      {error ? <ErrorAlert data-testid="setup-admin-error">{error}</ErrorAlert> : null}
      <div>
        <Button type="submit" disabled={!enabled || busy}>
          {t(busy ? "setup.creatingAdmin" : "setup.createAdmin")}
        </Button>
      </div>
    </form>
  );
}
