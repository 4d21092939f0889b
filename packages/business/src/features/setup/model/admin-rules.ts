// The administrator step's rules and the password strength meter.

export const ADMIN_USER_NAME_MAX_LENGTH = 64;
export const ADMIN_PASSWORD_MIN_LENGTH = 6;
const ADMIN_USER_NAME = /^[A-Za-z][A-Za-z0-9._-]*$/;

export interface AdminDraft {
  userName: string;
  password: string;
  confirmation: string;
}

const codePoints = (text: string) => [...text].length;

/** The key of the first failing rule, or null when the administrator may be sent. */
export function adminDraftProblem(draft: AdminDraft): string | null {
  const userName = draft.userName.trim();
  if (!ADMIN_USER_NAME.test(userName) || userName.length > ADMIN_USER_NAME_MAX_LENGTH)
    return "setup.adminUserNameInvalid";
  if (codePoints(draft.password) < ADMIN_PASSWORD_MIN_LENGTH) return "setup.adminPasswordTooShort";
  if (draft.confirmation !== draft.password) return "setup.adminPasswordMismatch";
  return null;
}

export interface PasswordStrength {
  value: number;
  labelKey: string;
}

export function passwordStrength(password: string): PasswordStrength {
  if (!password) return { value: 0, labelKey: "setup.passwordStrengthEmpty" };
  const length = codePoints(password);
  let value = length >= 6 ? 30 : 15;
  if (length >= 10) value += 20;
  if (/[a-z]/.test(password) && /[A-Z]/.test(password)) value += 20;
  if (/[0-9]/.test(password)) value += 15;
  if (/[^A-Za-z0-9]/.test(password)) value += 15;
  value = Math.min(value, 100);
  const labelKey =
    value >= 75
      ? "setup.passwordStrengthStrong"
      : value >= 50
        ? "setup.passwordStrengthMedium"
        : "setup.passwordStrengthWeak";
  return { value, labelKey };
}

/** The data directory as sent: trimmed; null (with the message key) when empty. */
export function rootDirInput(value: string): { rootDir: string } | { problemKey: string } {
  const rootDir = value.trim();
  return rootDir ? { rootDir } : { problemKey: "setup.rootDirRequired" };
}
