import { useEffect, useState, type FormEvent } from "react";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { useConsoleLocale } from "../../../i18n/console-locale-provider";
import { Button } from "../../../ui/button";
import { Input, Label } from "../../../ui/input";
import { SectionCard } from "../../../ui/section-card";
import { useSaveProfile } from "../api/save-profile";
import { canSaveProfile, displayName } from "../model/account-forms";

export function ProfileCard({ me }: { me: { nickname: string; userName: string } | undefined }) {
  const { t } = useConsoleLocale();
  const save = useSaveProfile();
  const current = displayName(me);
  const [name, setName] = useState(current);
  const [error, setError] = useState("");
  // a new me state resets the field
  useEffect(() => setName(displayName(me)), [me]);

  function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    const trimmed = name.trim();
    if (!trimmed) {
      setError(t("accountManagement.userNameRequired"));
      return;
    }
    if (!canSaveProfile(name, current, save.isPending)) return;
    save.mutate(trimmed, {
      onSuccess: () => toast.success(t("accountManagement.profileUpdated")),
      onError: (cause) => toast.error(shownErrorText(cause, t("accountManagement.profileRequestFailed"))),
    });
  }

  return (
    <SectionCard title={t("accountManagement.profile")} data-testid="profile-card">
      <form className="flex flex-col gap-4" onSubmit={submit} noValidate>
        <div className="flex flex-col gap-1.5">
          <Label htmlFor="loginName">{t("accountManagement.loginName")}</Label>
          <Input id="loginName" readOnly value={me?.userName ?? ""} className="bg-zinc-50 dark:bg-zinc-950" />
        </div>
        <div className="flex flex-col gap-1.5">
          <Label htmlFor="nickname">{t("accountManagement.userName")}</Label>
          <Input
            id="nickname"
            required
            autoComplete="nickname"
            placeholder={t("accountManagement.userNamePlaceholder")}
            value={name}
            aria-invalid={error ? true : undefined}
            onChange={(event) => {
              setName(event.target.value);
              setError("");
            }}
          />
          {error ? <p className="text-xs text-red-600 dark:text-red-400">{error}</p> : null}
        </div>
        <div>
          <Button type="submit" disabled={!canSaveProfile(name, current, save.isPending)}>
            {t("accountManagement.saveProfile")}
          </Button>
        </div>
      </form>
    </SectionCard>
  );
}
