// The secret edit form's rules: what a save sends, and which inputs are refused before any call.

export const MAX_SECRET_KEY_CHARS = 128;
export const MAX_SECRET_VALUE_BYTES = 64 * 1024;
export const MAX_SECRET_DESCRIPTION_CHARS = 2000;

export interface SecretFormInput {
  key: string;
  value: string;
  description: string;
}

export interface SecretSaveBody {
  secret_key: string;
  value: string;
  replace_value: boolean;
  description: string;
}

/** Translation keys of the refusals. */
export type SecretFormError =
  | "secrets.editor.keyRequiredError"
  | "secrets.editor.keyTooLongError"
  | "secrets.editor.keyCharactersError"
  | "secrets.editor.keyExistsError"
  | "secrets.editor.modifyingSecretKeyMustReError"
  | "secrets.editor.valueTooLongError"
  | "secrets.editor.descriptionTooLongError";

export type SecretFormResult =
  { ok: true; body: SecretSaveBody; renamedFrom: string | null } | { ok: false; error: SecretFormError };

const BAD_KEY_CHARACTERS = /[\u0000-\u001f\u007f/]/;

/**
 * Checks a save of the form. `editingKey` is the key of the secret being edited (null for a new
 * one); `existingKeys` are the keys already listed, so a new or renamed secret never overwrites
 * another one silently.
 */
export function secretSave(
  input: SecretFormInput,
  editingKey: string | null,
  existingKeys: readonly string[],
): SecretFormResult {
  const key = input.key.trim();
  if (!key) return { ok: false, error: "secrets.editor.keyRequiredError" };
  if ([...key].length > MAX_SECRET_KEY_CHARS) return { ok: false, error: "secrets.editor.keyTooLongError" };
  if (BAD_KEY_CHARACTERS.test(key)) return { ok: false, error: "secrets.editor.keyCharactersError" };
  const renaming = editingKey !== null && key !== editingKey;
  if ((editingKey === null || renaming) && existingKeys.includes(key))
    return { ok: false, error: "secrets.editor.keyExistsError" };
  if (renaming && input.value === "") return { ok: false, error: "secrets.editor.modifyingSecretKeyMustReError" };
  if (new TextEncoder().encode(input.value).length > MAX_SECRET_VALUE_BYTES)
    return { ok: false, error: "secrets.editor.valueTooLongError" };
  if ([...input.description].length > MAX_SECRET_DESCRIPTION_CHARS)
    return { ok: false, error: "secrets.editor.descriptionTooLongError" };
  return {
    ok: true,
    body: {
      secret_key: key,
      value: input.value,
      replace_value: input.value !== "" || renaming,
      description: input.description,
    },
    renamedFrom: renaming ? editingKey : null,
  };
}

/** The updated time shown for a secret: updated, else created, else none (0). */
export const secretTime = (secret: { updated_at: number; created_at: number }) =>
  secret.updated_at || secret.created_at;
