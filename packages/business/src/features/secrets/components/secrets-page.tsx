import { Plus, RefreshCw } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { DataTable, DataTableActions } from "../../../data-table";
import { Button } from "../../../ui/button";
import { EmptyState } from "../../../ui/feedback";
import { useSecretList } from "../api/list-secrets";
import type { Secret } from "../api/secret-records";
import { secretColumns } from "./secret-columns";
import { SecretEditDialog } from "./secret-edit-dialog";

export function SecretsPage() {
  const { t, i18n } = useTranslation();
  const list = useSecretList();
  const [creating, setCreating] = useState(false);
  const [editingKey, setEditingKey] = useState<string | null>(null);
  const [chosenKey, setChosenKey] = useState("");
  const rows = useMemo(() => list.data ?? [], [list.data]);
  const keys = useMemo(() => rows.map((secret) => secret.secret_key as string), [rows]);
  const editing = rows.find((secret) => secret.secret_key === editingKey) ?? null;
  const columns = useMemo(
    () => secretColumns(t, i18n.language, (secret: Secret) => setEditingKey(secret.secret_key)),
    [t, i18n.language],
  );
  const newSecret = (
    <Button size="sm" onClick={() => setCreating(true)}>
      <Plus aria-hidden />
      {t("common.secretActionLabel")}
    </Button>
  );

  return (
    <div className="flex min-w-0 flex-col gap-4 p-6" data-testid="secrets-page">
      <DataTable<Secret>
        ariaLabel={t("menu.secret")}
        title={t("menu.secret")}
        columns={columns}
        data={rows}
        getRowId={(secret) => secret.secret_key}
        getRowProps={(secret) => ({
          "data-secret-key": secret.secret_key,
          "data-state": secret.secret_key === chosenKey ? "selected" : undefined,
        })}
        queryState={list}
        emptyState={
          <EmptyState title={t("secrets.emptyTitle")} description={t("secrets.emptyDescription")}>
            {newSecret}
          </EmptyState>
        }
        actions={
          <DataTableActions
            commands={
              <>
                <Button variant="outline" size="sm" disabled={list.isFetching} onClick={() => void list.refetch()}>
                  <RefreshCw className={list.isFetching ? "animate-spin" : undefined} aria-hidden />
                  {list.isFetching ? t("common.refreshing") : t("common.refresh")}
                </Button>
                {newSecret}
              </>
            }
          />
        }
      />
      <SecretEditDialog open={creating} onOpenChange={setCreating} existingKeys={keys} onSaved={setChosenKey} />
      <SecretEditDialog
        open={editing !== null}
        onOpenChange={(open) => (open ? undefined : setEditingKey(null))}
        secret={editing}
        allowDelete
        existingKeys={keys}
        onSaved={setChosenKey}
        onDeleted={() => setChosenKey("")}
      />
    </div>
  );
}
