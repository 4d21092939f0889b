import { LoaderCircle, RotateCw, TriangleAlert } from "lucide-react";
import { useEffect, useState, type FormEvent } from "react";
import { toast } from "sonner";
import { pageErrorText, shownErrorText } from "../../../api/error-report";
import { useConsoleLocale } from "../../../i18n/console-locale-provider";
import { localeToResponseLanguageMode, responseLanguageModeToLocale } from "../../../i18n/locale";
import { Button } from "../../../ui/button";
import { EmptyState } from "../../../ui/feedback";
import { Label, NativeSelect } from "../../../ui/input";
import { SectionCard } from "../../../ui/section-card";
import { usePreference } from "../api/preference-query";
import { useSavePreference } from "../api/save-preference";
import type { UserPreference } from "../api/user-preference";

const REPLY_DETAIL = [
  ["concise", "common.simple"],
  ["normal", "common.normal"],
  ["detailed", "common.detailed"],
] as const;
const WORKFLOW = [
  ["direct", "preferences.workflowDirect"],
  ["plan_first", "preferences.workflowPlan"],
] as const;

function PreferenceForm({ record }: { record: UserPreference }) {
  // The reply language is the language asked for, also while its dictionary still loads.
  const { t, requestedLocale: locale, setLocale } = useConsoleLocale();
  const save = useSavePreference();
  const [working, setWorking] = useState(record);
  useEffect(() => setWorking(record), [record]);

  function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (save.isPending) return;
    save.mutate(
      { ...working, response_language_mode: localeToResponseLanguageMode(locale) },
      {
        onSuccess: (stored) => {
          setWorking(stored);
          toast.success(t("preferences.updated"));
        },
        onError: (error) => toast.error(shownErrorText(error, t("preferences.requestFailed"))),
      },
    );
  }

  const select = (
    id: string,
    labelKey: string,
    value: string,
    options: readonly (readonly [string, string])[],
    onChange: (value: string) => void,
  ) => (
    <div className="flex flex-col gap-1.5">
      <Label htmlFor={id}>{t(labelKey)}</Label>
      <NativeSelect id={id} value={value} onChange={(event) => onChange(event.target.value)}>
        {options.map(([option, key]) => (
          <option key={option} value={option}>
            {t(key)}
          </option>
        ))}
      </NativeSelect>
    </div>
  );

  return (
    <form className="flex flex-col gap-4" onSubmit={submit}>
      {select(
        "responseLanguageMode",
        "preferences.responseLanguage",
        localeToResponseLanguageMode(locale),
        [
          ["zh", "common.zhCN"],
          ["en", "common.english"],
        ],
        // the reply language is the interface language: it switches at once
        (mode) => setLocale(responseLanguageModeToLocale(mode)),
      )}
      {select("replyDetail", "preferences.responseDetail", working.reply_detail, REPLY_DETAIL, (value) =>
        setWorking((w) => ({ ...w, reply_detail: value as UserPreference["reply_detail"] })),
      )}
      {select("workflowStyle", "preferences.workflowStyle", working.workflow_style, WORKFLOW, (value) =>
        setWorking((w) => ({ ...w, workflow_style: value as UserPreference["workflow_style"] })),
      )}
      <div>
        <Button type="submit" disabled={save.isPending}>
          {save.isPending ? <LoaderCircle aria-hidden className="animate-spin" /> : null}
          {t("common.saveConfig")}
        </Button>
      </div>
    </form>
  );
}

/** The agent's default interaction: reply language (the interface language), detail and workflow. */
export function DefaultInteractionCard() {
  const { t } = useConsoleLocale();
  const query = usePreference();
  const retry = (
    <Button variant="outline" size="sm" onClick={() => void query.refetch()}>
      <RotateCw aria-hidden />
      {t("common.readAgain")}
    </Button>
  );

  let body;
  if (query.isPending) {
    body = (
      <EmptyState
        className="py-8"
        icon={<LoaderCircle aria-hidden className="animate-spin" />}
        title={t("common.reading")}
        description={t("preferences.readDescription")}
      />
    );
  } else if (query.isError) {
    body = (
      <EmptyState
        className="py-8"
        icon={<TriangleAlert aria-hidden />}
        title={t("common.readFailed")}
        description={pageErrorText(query.error, t("preferences.requestFailed"))}
      >
        {retry}
      </EmptyState>
    );
  } else if (!query.data) {
    body = (
      <EmptyState
        className="py-8"
        title={t("common.notInitialized")}
        description={t("preferences.uninitializedDescription")}
      >
        {retry}
      </EmptyState>
    );
  } else {
    body = <PreferenceForm record={query.data} />;
  }

  return (
    <SectionCard title={t("preferences.defaultInteraction")} data-testid="default-interaction">
      {body}
    </SectionCard>
  );
}
