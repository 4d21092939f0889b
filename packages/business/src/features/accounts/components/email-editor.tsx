import { Dialog } from "@base-ui/react/dialog";
import { X } from "lucide-react";
import type { ReactNode } from "react";
import { useConsoleLocale } from "../../../i18n/console-locale-provider";
import { Button } from "../../../ui/button";
import { Input, Label, NativeSelect } from "../../../ui/input";
import type { EmailAccount, TLSMode } from "../api/email-config";
import { SecretPicker } from "./secret-picker";

const TLS_OPTIONS: { value: TLSMode; label: string | null }[] = [
  { value: "", label: null },
  { value: "starttls", label: "STARTTLS" },
  { value: "tls", label: "TLS" },
  { value: "none", label: null },
];

export interface EmailEditorState {
  mode: "create" | "edit";
  account: EmailAccount;
}

/** The e-mail account drawer: a right-hand sheet that a click outside does not close. */
export function EmailEditor({
  editor,
  onChange,
  onClose,
  onSave,
  saving,
  onCreateSecret,
}: {
  editor: EmailEditorState | null;
  onChange: (account: EmailAccount) => void;
  onClose: () => void;
  onSave: () => void;
  saving: boolean;
  onCreateSecret?: (key: string) => void;
}) {
  const { t } = useConsoleLocale();
  const account = editor?.account;
  const set = <K extends keyof EmailAccount>(key: K, value: EmailAccount[K]) =>
    account && onChange({ ...account, [key]: value });
  const tlsLabel = (option: (typeof TLS_OPTIONS)[number]) =>
    option.label ?? t(option.value === "" ? "common.default" : "common.noEncryption");

  const row = (id: string, label: ReactNode, control: ReactNode, tip?: string) => (
    <div className="flex flex-col gap-1.5">
      <Label htmlFor={id}>{label}</Label>
      {control}
      {tip ? <p className="text-xs text-zinc-500 dark:text-zinc-400">{tip}</p> : null}
    </div>
  );

  return (
    <Dialog.Root open={editor !== null} onOpenChange={(open) => !open && !saving && onClose()} disablePointerDismissal>
      <Dialog.Portal>
        <Dialog.Backdrop className="fixed inset-0 z-40 bg-black/30 dark:bg-black/50" />
        <Dialog.Popup
          data-testid="email-editor"
          className="fixed inset-y-0 right-0 z-50 flex w-full max-w-[46rem] flex-col border-l border-zinc-200 bg-white shadow-xl outline-none dark:border-zinc-800 dark:bg-zinc-950"
        >
          <header className="flex items-start gap-3 border-b border-zinc-200 px-5 py-4 dark:border-zinc-800">
            <div className="min-w-0 flex-1">
              <Dialog.Title className="text-base font-semibold text-zinc-900 dark:text-zinc-100">
                {t(editor?.mode === "edit" ? "personalEmail.editTitle" : "personalEmail.createTitle")}
              </Dialog.Title>
              <Dialog.Description className="mt-0.5 text-sm text-zinc-500 dark:text-zinc-400">
                {t("personalEmail.configureMailboxConnectionCreateKey")}
              </Dialog.Description>
            </div>
            <Dialog.Close
              render={<Button variant="ghost" size="icon" aria-label={t("common.cancel")} disabled={saving} />}
            >
              <X aria-hidden />
            </Dialog.Close>
          </header>
          {account ? (
            <form
              className="flex min-h-0 flex-1 flex-col"
              noValidate
              onSubmit={(event) => {
                event.preventDefault();
                onSave();
              }}
            >
              <div className="flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto px-5 py-4">
                {row(
                  "email-name",
                  t("common.name"),
                  <Input
                    id="email-name"
                    disabled={saving}
                    placeholder={t("personalEmail.workEmailPlaceholder")}
                    value={account.name}
                    onChange={(e) => set("name", e.target.value)}
                  />,
                )}
                {row(
                  "email-address",
                  t("common.emailAddress"),
                  <Input
                    id="email-address"
                    type="email"
                    disabled={saving}
                    placeholder="name@example.com"
                    value={account.address}
                    onChange={(e) => set("address", e.target.value)}
                  />,
                )}
                <div className="grid gap-4 sm:grid-cols-2">
                  {row(
                    "email-smtp-host",
                    "SMTP Host",
                    <Input
                      id="email-smtp-host"
                      disabled={saving}
                      placeholder="smtp.example.com"
                      value={account.smtp_host}
                      onChange={(e) => set("smtp_host", e.target.value)}
                    />,
                  )}
                  {row(
                    "email-smtp-tls",
                    "SMTP TLS",
                    <NativeSelect
                      id="email-smtp-tls"
                      disabled={saving}
                      value={account.smtp_tls_mode}
                      onChange={(e) => set("smtp_tls_mode", e.target.value as TLSMode)}
                    >
                      {TLS_OPTIONS.map((o) => (
                        <option key={o.value} value={o.value}>
                          {tlsLabel(o)}
                        </option>
                      ))}
                    </NativeSelect>,
                  )}
                  {row(
                    "email-imap-host",
                    "IMAP Host",
                    <Input
                      id="email-imap-host"
                      disabled={saving}
                      placeholder="imap.example.com"
                      value={account.imap_host}
                      onChange={(e) => set("imap_host", e.target.value)}
                    />,
                  )}
                  {row(
                    "email-imap-tls",
                    "IMAP TLS",
                    <NativeSelect
                      id="email-imap-tls"
                      disabled={saving}
                      value={account.imap_tls_mode}
                      onChange={(e) => set("imap_tls_mode", e.target.value as TLSMode)}
                    >
                      {TLS_OPTIONS.map((o) => (
                        <option key={o.value} value={o.value}>
                          {tlsLabel(o)}
                        </option>
                      ))}
                    </NativeSelect>,
                  )}
                </div>
                {row(
                  "email-login-key",
                  t("personalEmail.loginKey"),
                  <SecretPicker
                    id="email-login-key"
                    value={account.password_secret_key}
                    disabled={saving}
                    onChange={(key) => set("password_secret_key", key)}
                    onCreate={onCreateSecret}
                  />,
                  t("personalEmail.smtpImapShareKeyUsername"),
                )}
              </div>
              <footer className="flex justify-end gap-2 border-t border-zinc-200 px-5 py-3 dark:border-zinc-800">
                <Button variant="outline" disabled={saving} onClick={onClose}>
                  {t("common.cancel")}
                </Button>
                <Button type="submit" disabled={saving}>
                  {t("common.save")}
                </Button>
              </footer>
            </form>
          ) : null}
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
