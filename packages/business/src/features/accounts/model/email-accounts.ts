// The e-mail section's changes to the configuration. Every write sends the whole configuration,
// built from the one read last.
import type { EmailAccount, EmailConfig } from "../api/email-config";

export const NEW_EMAIL_ACCOUNT: EmailAccount = {
  id: "",
  name: "",
  address: "",
  smtp_host: "",
  smtp_tls_mode: "starttls",
  imap_host: "",
  imap_tls_mode: "tls",
  password_secret_key: "",
};

const EMPTY_CONFIG: EmailConfig = { default_email_id: "", items: [] };

/** The configuration read last, with each account completed by the defaults (absent: empty). */
export function baseConfig(config: EmailConfig | undefined): EmailConfig {
  const source = config ?? EMPTY_CONFIG;
  const complete = (item: EmailAccount): EmailAccount => {
    const present = Object.entries(item).filter(([, value]) => value !== undefined && value !== null);
    return { ...NEW_EMAIL_ACCOUNT, ...(Object.fromEntries(present) as Partial<EmailAccount>) };
  };
  return { default_email_id: source.default_email_id, items: source.items.map(complete) };
}

export function trimAccount(account: EmailAccount): EmailAccount {
  return {
    ...account,
    address: account.address.trim(),
    id: account.id.trim(),
    imap_host: account.imap_host.trim(),
    name: account.name.trim(),
    password_secret_key: account.password_secret_key.trim(),
    smtp_host: account.smtp_host.trim(),
  };
}

/** The key of the first missing field of a trimmed account, or null. */
export function accountProblem(account: EmailAccount): string | null {
  if (!account.address) return "personalEmail.emailAddressCannotError";
  if (!account.smtp_host) return "personalEmail.smtpHostError";
  if (!account.imap_host) return "personalEmail.imapHostCannotError";
  if (!account.password_secret_key) return "personalEmail.loginKeyCannotError";
  return null;
}

/** Editing replaces the account with the same id (in place); creating appends. The default is kept. */
export function withAccount(config: EmailConfig, account: EmailAccount, mode: "create" | "edit"): EmailConfig {
  if (mode === "edit" && config.items.some((item) => item.id === account.id)) {
    return { ...config, items: config.items.map((item) => (item.id === account.id ? account : item)) };
  }
  return { ...config, items: [...config.items, account] };
}

/** Without the account; a deleted default passes to the first account left (none when none is left). */
export function withoutAccount(config: EmailConfig, account: EmailAccount): EmailConfig {
  const key = accountRowID(account);
  const items = config.items.filter((item) => accountRowID(item) !== key);
  const wasDefault = account.id !== "" && config.default_email_id === account.id;
  return { items, default_email_id: wasDefault ? (items[0]?.id ?? "") : config.default_email_id };
}

export function withDefault(config: EmailConfig, account: EmailAccount): EmailConfig {
  return { ...config, default_email_id: account.id };
}

export const accountRowID = (account: EmailAccount) => account.id || account.address;

/** The name a row's buttons and the delete question use: name, else address, else the fallback. */
export function accountLabel(account: EmailAccount, unnamed: string): string {
  return account.name || account.address || unnamed;
}

/** Secrets whose key or description holds the trimmed, lower-cased text (all for an empty text). */
export function matchingSecrets<T extends { secret_key: string; description: string }>(
  secrets: readonly T[],
  text: string,
): T[] {
  const needle = text.trim().toLowerCase();
  if (!needle) return [...secrets];
  return secrets.filter(
    (s) => s.secret_key.toLowerCase().includes(needle) || s.description.toLowerCase().includes(needle),
  );
}
