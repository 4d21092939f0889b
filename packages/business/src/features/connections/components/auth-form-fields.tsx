import { useTranslation } from "react-i18next";
import { Input } from "../../../ui/input";
import { Label } from "../../../ui/label";
import type { AuthFlow } from "../api/connection-records";
import { fieldInputId, fieldLabel, isMaskedField, isSupportedField, resolveText } from "../model/auth-flow";

/** One input per field of a form flow; a field the console cannot fill is shown disabled. */
export function AuthFormFields({
  flow,
  values,
  disabled,
  onChange,
  onSubmit,
}: {
  flow: AuthFlow | undefined;
  values: Record<string, string>;
  disabled: boolean;
  onChange: (name: string, value: string) => void;
  onSubmit: () => void;
}) {
  const { t } = useTranslation();
  const fields = flow?.fields ?? [];
  return (
    <form
      id="connector-auth-form"
      className="flex flex-col gap-3"
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit();
      }}
    >
      {fields.length === 0 ? (
        <p className="text-sm text-zinc-500 dark:text-zinc-400">{t("connections.authFormNoFields")}</p>
      ) : null}
      {fields.map((field, index) => {
        const id = fieldInputId(field, index);
        const supported = isSupportedField(field);
        const masked = isMaskedField(field);
        const helpId = `${id}-help`;
        return (
          <div key={`${id}-${index}`} className="flex flex-col gap-1.5">
            <Label htmlFor={id}>
              {resolveText(t, fieldLabel(field, index))}
              {field.required ? (
                <span className="ml-0.5 text-red-600" aria-hidden>
                  *
                </span>
              ) : null}
            </Label>
            <Input
              id={id}
              name={supported ? field.name : undefined}
              type={masked ? "password" : "text"}
              autoComplete={masked ? "current-password" : "off"}
              spellCheck={false}
              placeholder={field.placeholder || undefined}
              required={field.required}
              disabled={!supported || disabled}
              value={supported ? (values[field.name] ?? "") : ""}
              aria-describedby={field.help_text || !supported ? helpId : undefined}
              onChange={(event) => onChange(field.name, event.target.value)}
            />
            {!supported ? (
              <p id={helpId} className="text-xs text-amber-700 dark:text-amber-400">
                {t("connections.authFormUnsupportedField")}
              </p>
            ) : field.help_text ? (
              <p id={helpId} className="text-xs text-zinc-500 dark:text-zinc-400">
                {field.help_text}
              </p>
            ) : null}
          </div>
        );
      })}
    </form>
  );
}
