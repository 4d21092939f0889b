// The profile and password forms' rules.

/** The name the account is shown by: the display name, else the login name. */
export const displayName = (me: { nickname: string; userName: string } | undefined) =>
  me?.nickname || me?.userName || "";

/** Saving needs a non-blank name that differs from the one shown now. */
export function canSaveProfile(typed: string, current: string, saving: boolean): boolean {
  const trimmed = typed.trim();
  return !saving && trimmed !== "" && trimmed !== current;
}

export interface PasswordDraft {
  oldPassword: string;
  newPassword: string;
  confirmPassword: string;
}
export type PasswordErrors = Partial<Record<keyof PasswordDraft, string>>;

/** Every failing rule, keyed by its field (values are message keys). No length or strength rule here. */
export function passwordProblems(draft: PasswordDraft): PasswordErrors {
  const problems: PasswordErrors = {};
  if (!draft.oldPassword) problems.oldPassword = "accountManagement.currentPasswordRequired";
  if (!draft.newPassword) problems.newPassword = "accountManagement.newPasswordRequired";
  if (!draft.confirmPassword) problems.confirmPassword = "accountManagement.confirmNewPasswordRequired";
  else if (draft.confirmPassword !== draft.newPassword)
    problems.confirmPassword = "accountManagement.confirmPasswordMismatch";
  return problems;
}

export const EMPTY_PASSWORD_DRAFT: PasswordDraft = { oldPassword: "", newPassword: "", confirmPassword: "" };
