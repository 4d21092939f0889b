import { LoaderCircle, Mail, Pencil, Plus, RefreshCw, Send, Star, Trash2 } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import {
  DataTable,
  DataTableActions,
  PrimaryCell,
  RowActionButton,
  RowActions,
  type ColumnDef,
} from "../../../data-table";
import { useConsoleLocale } from "../../../i18n/console-locale-provider";
import { Button } from "../../../ui/button";
import { EmptyState } from "../../../ui/feedback";
import { StatusBadge } from "../../../ui/status-badge";
import type { EmailAccount, EmailConfig } from "../api/email-config";
import { useEmailConfig } from "../api/get-email-config";
import { useSaveEmailConfig } from "../api/save-email-config";
import { useTestSendEmail } from "../api/test-send-email";
import {
  accountLabel,
  accountProblem,
  accountRowID,
  baseConfig,
  NEW_EMAIL_ACCOUNT,
  trimAccount,
  withAccount,
  withDefault,
  withoutAccount,
} from "../model/email-accounts";
import { SecretEditDialog, useSecretList } from "../../secrets";
import { DeleteEmailDialog } from "./delete-email-dialog";
import { EmailEditor, type EmailEditorState } from "./email-editor";

export function EmailSection() {
  const { t } = useConsoleLocale();
  const query = useEmailConfig();
  const save = useSaveEmailConfig();
  const testSend = useTestSendEmail();
  const [editor, setEditor] = useState<EmailEditorState | null>(null);
  const [deleting, setDeleting] = useState<EmailAccount | null>(null);
  const [secretPrefill, setSecretPrefill] = useState<string | null>(null);
  const secretKeys = (useSecretList(secretPrefill !== null).data ?? []).map((secret) => secret.secret_key);
  const unnamed = t("personalEmail.unnamed");
  const busy = save.isPending || testSend.isPending;
  const config = query.data;

  async function post(next: EmailConfig, successKey: string): Promise<boolean> {
    try {
      await save.mutateAsync(next);
      toast.success(t(successKey));
      return true;
    } catch (error) {
      toast.error(shownErrorText(error, t("personalEmail.saveFailed")));
      return false;
    }
  }

  async function saveEditor() {
    if (!editor || save.isPending) return;
    const account = trimAccount(editor.account);
    const problem = accountProblem(account);
    if (problem) {
      toast.error(t(problem));
      return;
    }
    const next = withAccount(baseConfig(config), account, editor.mode);
    if (await post(next, editor.mode === "edit" ? "personalEmail.emailUpdated" : "personalEmail.emailCreated"))
      setEditor(null);
  }

  async function confirmDelete() {
    if (!deleting) return;
    if (await post(withoutAccount(baseConfig(config), deleting), "personalEmail.emailDeleted")) setDeleting(null);
  }

  function sendTest(account: EmailAccount) {
    testSend.mutate(account.id, {
      onSuccess: (result) =>
        toast.success(t("adminCommon.emailSentTo", { target: result.from || t("personalEmail.emailSuccess") })),
      onError: (error) => toast.error(shownErrorText(error, t("personalEmail.sendTestFailed"))),
    });
  }

  const columns: ColumnDef<EmailAccount>[] = [
    {
      id: "name",
      header: () => t("common.name"),
      meta: { width: "primary" },
      cell: ({ row }) => <PrimaryCell icon={<Mail />}>{row.original.name || unnamed}</PrimaryCell>,
    },
    {
      id: "status",
      header: () => t("common.status"),
      meta: { width: "compact" },
      cell: ({ row }) =>
        row.original.id !== "" && row.original.id === config?.default_email_id ? (
          <StatusBadge tone="info">{t("common.default")}</StatusBadge>
        ) : (
          <StatusBadge tone="neutral">{t("common.normal")}</StatusBadge>
        ),
    },
    {
      id: "address",
      accessorKey: "address",
      header: () => t("common.mailColumn"),
      meta: { width: "content", tone: "muted", truncate: true },
    },
    {
      id: "actions",
      header: () => t("common.actions"),
      meta: { width: "actions", align: "right", sticky: "right" },
      cell: ({ row }) => {
        const account = row.original;
        const label = (key: string) => `${t(key)} ${accountLabel(account, unnamed)}`;
        const isDefault = account.id !== "" && account.id === config?.default_email_id;
        return (
          <RowActions>
            <RowActionButton
              label={label("common.edit")}
              icon={<Pencil />}
              disabled={busy}
              onClick={() => setEditor({ mode: "edit", account: { ...NEW_EMAIL_ACCOUNT, ...account } })}
            />
            {isDefault ? null : (
              <RowActionButton
                label={label("personalEmail.setDefault")}
                icon={<Star />}
                disabled={busy}
                onClick={() =>
                  void post(withDefault(baseConfig(config), account), "personalEmail.defaultMailboxUpdated")
                }
              />
            )}
            <RowActionButton
              label={label("personalEmail.testSending")}
              icon={<Send />}
              disabled={busy}
              onClick={() => sendTest(account)}
            />
            <RowActionButton
              label={label("common.delete")}
              icon={<Trash2 />}
              variant="destructive"
              disabled={busy}
              onClick={() => setDeleting(account)}
            />
          </RowActions>
        );
      },
    },
  ];

  const create = () => setEditor({ mode: "create", account: { ...NEW_EMAIL_ACCOUNT } });

  return (
    <>
      <DataTable
        ariaLabel={t("personalEmail.emailAccountTitle")}
        title={t("menu.emailConfig")}
        columns={columns}
        data={config?.items ?? []}
        getRowId={accountRowID}
        getRowProps={(account) => ({ "data-email-id": account.id })}
        queryState={query}
        search={false}
        state={
          query.isPending ? (
            <EmptyState
              icon={<LoaderCircle aria-hidden className="animate-spin" />}
              title={t("common.reading")}
              description={t("personalEmail.readingEmailDescription")}
            />
          ) : undefined
        }
        actions={
          <DataTableActions
            commands={
              <>
                <Button variant="outline" size="sm" onClick={() => void query.refetch()} disabled={query.isFetching}>
                  <RefreshCw aria-hidden className={query.isFetching ? "animate-spin" : undefined} />
                  {t("common.refresh")}
                </Button>
                <Button size="sm" onClick={create}>
                  <Plus aria-hidden />
                  {t("personalEmail.createTitle")}
                </Button>
              </>
            }
          />
        }
        emptyState={
          <EmptyState
            icon={<Mail aria-hidden />}
            title={t("personalEmail.emailAccountsTitle")}
            description={t("personalEmail.emptyDescription")}
          >
            <Button size="sm" onClick={create}>
              <Plus aria-hidden />
              {t("personalEmail.createTitle")}
            </Button>
          </EmptyState>
        }
      />
      <EmailEditor
        editor={editor}
        saving={save.isPending}
        onChange={(account) => setEditor((current) => (current ? { ...current, account } : current))}
        onClose={() => setEditor(null)}
        onSave={() => void saveEditor()}
        onCreateSecret={(key) => setSecretPrefill(key)}
      />
      <SecretEditDialog
        open={secretPrefill !== null}
        onOpenChange={(open) => !open && setSecretPrefill(null)}
        modal={false}
        defaultKey={secretPrefill ?? ""}
        defaultDescription={t("personalEmail.emailLoginPasswordSmtpImapConnections")}
        existingKeys={secretKeys}
        onSaved={(key) => {
          setSecretPrefill(null);
          setEditor((current) =>
            current ? { ...current, account: { ...current.account, password_secret_key: key } } : current,
          );
        }}
      />
      <DeleteEmailDialog
        open={deleting !== null}
        name={deleting ? accountLabel(deleting, unnamed) : ""}
        busy={save.isPending}
        onConfirm={() => void confirmDelete()}
        onCancel={() => setDeleting(null)}
      />
    </>
  );
}
