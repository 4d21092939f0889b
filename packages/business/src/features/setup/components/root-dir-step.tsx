import { TriangleAlert } from "lucide-react";
import { useEffect, useRef, useState, type FormEvent } from "react";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { useConsoleLocale } from "../../../i18n/console-locale-provider";
import { Alert } from "../../../ui/alert";
import { Button } from "../../../ui/button";
import { ErrorAlert } from "../../../ui/feedback";
import { Input } from "../../../ui/input";
import { useSaveRootDir } from "../api/save-root-dir";
import type { SetupState } from "../api/setup-state";
import { rootDirInput } from "../model/admin-rules";
import { Field } from "./field";

export const DEFAULT_DATA_DIR = "/opt/orvane/data";

export function RootDirStep({ setup }: { setup: SetupState }) {
  const { t } = useConsoleLocale();
  const save = useSaveRootDir();
  const [value, setValue] = useState(setup.root_dir);
  const [fieldError, setFieldError] = useState("");
  const [formError, setFormError] = useState("");
  const filled = useRef(setup.root_dir !== "");
  const input = useRef<HTMLInputElement>(null);

  // The server's directory fills the field once, the first time it is known.
  useEffect(() => {
    if (!filled.current && setup.root_dir) {
      filled.current = true;
      setValue(setup.root_dir);
    }
  }, [setup.root_dir]);
  useEffect(() => input.current?.focus(), []);

  const restart = setup.root_dir_restart_required;

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (save.isPending || restart) return;
    const checked = rootDirInput(value);
    if ("problemKey" in checked) {
      setFieldError(t(checked.problemKey));
      return;
    }
    setFormError("");
    try {
      const state = await save.mutateAsync(checked.rootDir);
      setValue(state.root_dir);
      toast.success(t(state.root_dir_restart_required ? "setup.rootDirSavedRestart" : "setup.rootDirSaved"));
    } catch (error) {
      const text = shownErrorText(error);
      setFormError(text);
      toast.error(text);
    }
  }

  return (
    <form className="flex flex-col gap-4" onSubmit={(event) => void submit(event)} noValidate>
      <Field
        id="setup-root-dir"
        label={t("setup.rootDir")}
        hint={t("setup.rootDirHint", { defaultDataDir: DEFAULT_DATA_DIR })}
        error={fieldError}
      >
        <Input
          ref={input}
          id="setup-root-dir"
          required
          spellCheck={false}
          autoComplete="off"
          value={value}
          disabled={restart}
          placeholder={DEFAULT_DATA_DIR}
          aria-invalid={fieldError ? true : undefined}
          aria-describedby={fieldError ? "setup-root-dir-error" : undefined}
          onChange={(event) => {
            setValue(event.target.value);
            setFieldError("");
          }}
        />
      </Field>
      {formError ? <ErrorAlert data-testid="setup-root-dir-error-alert">{formError}</ErrorAlert> : null}
      {restart ? (
        <Alert variant="destructive" icon={<TriangleAlert aria-hidden />} title={t("setup.rootDirRestartTitle")}>
          <p>{t("setup.rootDirRestartDescription")}</p>
          {setup.root_dir_restart_command ? (
            <code className="mt-2 block rounded bg-red-100/70 px-2 py-1 font-mono text-xs break-all dark:bg-red-950/60">
              {setup.root_dir_restart_command}
            </code>
          ) : null}
        </Alert>
      ) : (
        <div>
          <Button type="submit" disabled={save.isPending}>
            {t(save.isPending ? "setup.savingRootDir" : "setup.saveRootDir")}
          </Button>
        </div>
      )}
    </form>
  );
}
