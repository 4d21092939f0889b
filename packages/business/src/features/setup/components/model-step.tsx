import { ChevronDown } from "lucide-react";
import { useEffect, useState, type FormEvent, type ReactNode } from "react";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { useConsoleLocale } from "../../../i18n/console-locale-provider";
import { Button } from "../../../ui/button";
import { cn } from "../../../ui/cn";
import { ErrorAlert } from "../../../ui/feedback";
import { Input, Label, NativeSelect } from "../../../ui/input";
import { Textarea } from "../../../ui/textarea";
import { useProviderTypes } from "../api/list-provider-types";
import { useTestAndSaveModel } from "../api/save-model";
import {
  buildModelProfile,
  CAPABILITY_BOXES,
  capabilityChecked,
  editPolicyText,
  firstModelProfile,
  formatJSONText,
  isOpenAIProvider,
  modelForm,
  timeoutFromText,
  toggleCapability,
  type ModelForm,
} from "../model/model-profile";
import { Field } from "./field";

function JSONField({
  id,
  label,
  tip,
  value,
  onChange,
  disabled,
}: {
  id: string;
  label: string;
  tip: string;
  value: string;
  onChange: (text: string) => void;
  disabled: boolean;
}) {
  const { t } = useConsoleLocale();
  return (
    <div className="flex flex-col gap-1.5">
      <div className="flex items-center justify-between gap-2">
        <Label htmlFor={id}>{label}</Label>
        <Button variant="ghost" size="sm" disabled={disabled} onClick={() => onChange(formatJSONText(value))}>
          {t("common.format")}
        </Button>
      </div>
      <Textarea
        id={id}
        value={value}
        disabled={disabled}
        spellCheck={false}
        rows={6}
        className="font-mono text-xs"
        onChange={(event) => onChange(event.target.value)}
      />
      <p className="text-xs text-zinc-500 dark:text-zinc-400">{tip}</p>
    </div>
  );
}

export function ModelStep({ enabled }: { enabled: boolean }) {
  const { t } = useConsoleLocale();
  const providerTypes = useProviderTypes(enabled);
  const testAndSave = useTestAndSaveModel();
  const [form, setForm] = useState<ModelForm>(() => modelForm(firstModelProfile()));
  const [timeoutText, setTimeoutText] = useState("0");
  const [advanced, setAdvanced] = useState(false);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const profile = form.profile;
  const firstType = providerTypes.data?.[0]?.value ?? "";

  // An empty provider type takes the first offered one.
  useEffect(() => {
    if (firstType && !profile.provider_type)
      setForm((f) => ({ ...f, profile: { ...f.profile, provider_type: firstType } }));
  }, [firstType, profile.provider_type]);

  const set = <K extends keyof typeof profile>(key: K, value: (typeof profile)[K]) =>
    setForm((f) => ({ ...f, profile: { ...f.profile, [key]: value } }));
  const openAI = isOpenAIProvider(profile.provider_type);
  const disabled = !enabled || busy;

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (disabled || providerTypes.isLoading || !profile.provider_type) return;
    setError("");
    setBusy(true);
    try {
      await testAndSave(
        buildModelProfile({ ...form, profile: { ...profile, timeout_seconds: timeoutFromText(timeoutText) } }, t),
      );
      toast.success(t("setup.modelSaved"));
    } catch (cause) {
      const text = shownErrorText(cause);
      setError(text);
      toast.error(text);
    } finally {
      setBusy(false);
    }
  }

  const row = (id: string, label: ReactNode, control: ReactNode, hint?: ReactNode) => (
    <Field id={id} label={label} hint={hint}>
      {control}
    </Field>
  );

  return (
    <form className="flex flex-col gap-4" onSubmit={(event) => void submit(event)} noValidate>
      <div className="grid gap-4 sm:grid-cols-2">
        {row(
          "setup-model-name",
          t("adminModels.modelName"),
          <Input
            id="setup-model-name"
            required
            disabled={disabled}
            value={profile.model_name}
            onChange={(e) => set("model_name", e.target.value)}
          />,
        )}
        {row(
          "setup-model-provider-type",
          t("adminModels.providerType"),
          <NativeSelect
            id="setup-model-provider-type"
            required
            disabled={disabled || providerTypes.isLoading}
            value={profile.provider_type}
            onChange={(e) => set("provider_type", e.target.value)}
          >
            <option value="">{t("adminModels.pleaseProvider")}</option>
            {(providerTypes.data ?? []).map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </NativeSelect>,
        )}
        {row(
          "setup-model-real-name",
          t("adminModels.realModelName"),
          <Input
            id="setup-model-real-name"
            required
            disabled={disabled}
            placeholder={t("adminModels.upstreamModelPlaceholder")}
            value={profile.real_name}
            onChange={(e) => set("real_name", e.target.value)}
          />,
        )}
        {row(
          "setup-model-timeout",
          t("adminModels.requestTimeoutSeconds"),
          <Input
            id="setup-model-timeout"
            type="number"
            min={0}
            disabled={disabled}
            value={timeoutText}
            onChange={(e) => setTimeoutText(e.target.value)}
          />,
        )}
        {row(
          "setup-model-base-url",
          <>Base URL{openAI ? <span className="text-red-600"> *</span> : null}</>,
          <Input
            id="setup-model-base-url"
            type="url"
            required={openAI}
            disabled={disabled}
            placeholder={t("adminModels.exampleHttp127001Placeholder")}
            value={profile.base_url}
            onChange={(e) => set("base_url", e.target.value)}
          />,
        )}
        {row(
          "setup-model-api-key",
          "API Key",
          <Input
            id="setup-model-api-key"
            type="password"
            autoComplete="new-password"
            disabled={disabled}
            placeholder={t("adminModels.leaveBlankIndicatePlaceholder")}
            value={profile.api_key}
            onChange={(e) => set("api_key", e.target.value)}
          />,
        )}
      </div>
      <fieldset className="flex flex-col gap-2">
        <legend className="mb-2 text-sm font-medium text-zinc-800 dark:text-zinc-200">
          {t("adminModels.modelCapabilities")}
        </legend>
        <div className="grid gap-2 sm:grid-cols-2">
          {CAPABILITY_BOXES.map((box) => {
            const boxDisabled = disabled || (box.storedIn === "default_policy" && !openAI);
            return (
              <label
                key={box.key}
                className={cn(
                  "flex items-start gap-2.5 rounded-md border border-zinc-200 px-3 py-2 dark:border-zinc-800",
                  boxDisabled && "opacity-60",
                )}
              >
                <input
                  id={`setup-model-capability-${box.key}`}
                  type="checkbox"
                  className="mt-0.5 size-4 accent-zinc-900 dark:accent-zinc-100"
                  disabled={boxDisabled}
                  checked={capabilityChecked(form, box)}
                  onChange={(e) => setForm((f) => toggleCapability(f, box, e.target.checked))}
                />
                <span className="min-w-0">
                  <span className="block text-sm font-medium text-zinc-800 dark:text-zinc-200">{t(box.labelKey)}</span>
                  <span className="block text-xs text-zinc-500 dark:text-zinc-400">{t(box.descriptionKey)}</span>
                </span>
              </label>
            );
          })}
        </div>
      </fieldset>
      <div>
        <Button variant="ghost" size="sm" aria-expanded={advanced} onClick={() => setAdvanced((open) => !open)}>
          <ChevronDown aria-hidden className={cn("transition-transform", advanced && "rotate-180")} />
          {t("adminModels.advancedOptions")}
        </Button>
      </div>
      {advanced ? (
        <div className="flex flex-col gap-4">
          {row(
            "setup-model-description",
            t("common.description"),
            <Textarea
              id="setup-model-description"
              disabled={disabled}
              placeholder={t("adminModels.describeWhatModelSuitableHowPlaceholder")}
              value={profile.description}
              onChange={(e) => set("description", e.target.value)}
            />,
          )}
          <JSONField
            id="setup-model-default-policy"
            label={t("adminModels.defaultStrategyRawJson")}
            tip={t("adminModels.defaultPolicyPolicySuchStop")}
            value={form.policyText}
            disabled={disabled}
            onChange={(text) => setForm((f) => editPolicyText(f, text))}
          />
          <JSONField
            id="setup-model-headers"
            label="HTTP Headers"
            tip={t("adminModels.modelProviderRequestHeaderOverride")}
            value={form.headersText}
            disabled={disabled}
            onChange={(text) => setForm((f) => ({ ...f, headersText: text }))}
          />
        </div>
      ) : null}
      {error ? <ErrorAlert data-testid="setup-model-error">{error}</ErrorAlert> : null}
      <div>
        <Button type="submit" disabled={disabled || providerTypes.isLoading || !profile.provider_type}>
          {t(busy ? "setup.testingAndSavingModel" : "setup.testAndSaveModel")}
        </Button>
      </div>
    </form>
  );
}
