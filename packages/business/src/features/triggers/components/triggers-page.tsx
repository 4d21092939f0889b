import { useQueryClient } from "@tanstack/react-query";
import { Eye, KeyRound, Pencil, Plus, Power, RadioTower, RefreshCw, Trash2, Zap } from "lucide-react";
import { useCallback, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import {
  DataTable,
  DataTableActions,
  PrimaryCell,
  RowActionButton,
  RowActions,
  type ColumnDef,
} from "../../../data-table";
import { consoleQueryKeys } from "../../../query/console-query-keys";
import { SERVER_BASE_URI_STORAGE_KEY } from "../../../storage/storage-keys";
import { localStore } from "../../../storage/local-storage";
import { Alert } from "../../../ui/alert";
import { Button } from "../../../ui/button";
import { Badge, EmptyState } from "../../../ui/feedback";
import { NativeSelect } from "../../../ui/input";
import { useMeState } from "../../me";
import { useDeleteTrigger } from "../api/delete-trigger";
import type { SessionChoice } from "../api/list-sessions";
import { useTriggerList } from "../api/list-triggers";
import { useToggleTrigger } from "../api/toggle-trigger";
import type { Trigger, TriggerId } from "../api/trigger-records";
import {
  formatDateTime,
  formFromTrigger,
  newTriggerForm,
  nextRunText,
  strategyHelpKey,
  strategyText,
  triggerLabel,
  type TriggerForm,
} from "../model/schedule";
import { FireDialog } from "./fire-dialog";
import { Modal } from "./modal";
import { TriggerDetailDrawer } from "./trigger-detail-drawer";
import { TriggerEditor } from "./trigger-editor";
import { TriggerStatusBadge } from "./trigger-status-badge";

type TypeFilter = "all" | "timer" | "external";
type Editing = { trigger: Trigger | null; initial: TriggerForm; instance: string } | null;
/** A token just generated: shown until the next save, never put into the cache or storage. */
type NewToken = { token: string; address: string; key: string } | null;

export function TriggersPage() {
  const { t, i18n } = useTranslation();
  const client = useQueryClient();
  const list = useTriggerList();
  const me = useMeState();
  const toggle = useToggleTrigger();
  const remove = useDeleteTrigger();
  const [typeFilter, setTypeFilter] = useState<TypeFilter>("all");
  const [search, setSearch] = useState("");
  const [editing, setEditing] = useState<Editing>(null);
  const [detailId, setDetailId] = useState<TriggerId | null>(null);
  const [firing, setFiring] = useState<Trigger | null>(null);
  const [deleting, setDeleting] = useState<Trigger | null>(null);
  const [newToken, setNewToken] = useState<NewToken>(null);
  const dateTime = useCallback((ms: number) => formatDateTime(ms, i18n.language), [i18n.language]);

  const all = useMemo(() => list.data ?? [], [list.data]);
  const rows = useMemo(
    () => (typeFilter === "all" ? all : all.filter((x) => x.type === typeFilter)),
    [all, typeFilter],
  );
  const detail = all.find((x) => x.id === detailId);

  const openNew = () => {
    const sessions = client.getQueryData<SessionChoice[]>(consoleQueryKeys.triggerSessions());
    const initial = newTriggerForm(me.data?.userID ?? "", Date.now(), sessions?.[0]?.id ?? "");
    setEditing({ trigger: null, initial, instance: `new-${initial.key}` });
  };

  const columns = useMemo<ColumnDef<Trigger>[]>(
    () => [
      {
        id: "name",
        header: () => t("common.name"),
        meta: { width: "primary" },
        cell: ({ row }) => (
          <PrimaryCell icon={row.original.type === "external" ? <KeyRound aria-hidden /> : <RadioTower aria-hidden />}>
            {row.original.name || t("triggers.unnamed")}
          </PrimaryCell>
        ),
      },
      {
        id: "status",
        header: () => t("common.status"),
        cell: ({ row }) => <TriggerStatusBadge enabled={row.original.enabled} />,
      },
      {
        id: "type",
        header: () => t("common.typeColumn"),
        cell: ({ row }) => (
          <Badge>{t(row.original.type === "external" ? "triggers.externalType" : "triggers.timerType")}</Badge>
        ),
      },
      {
        id: "strategy",
        header: () => t("triggers.strategy"),
        meta: { width: "secondary" },
        cell: ({ row }) => (
          <span title={t(strategyHelpKey(row.original))}>{strategyText(row.original, t, dateTime)}</span>
        ),
      },
      {
        id: "next",
        header: () => t("triggers.nextRunColumn"),
        meta: { width: "timestamp" },
        cell: ({ row }) => nextRunText(row.original, t, dateTime),
      },
      {
        id: "key",
        header: () => t("triggers.keyColumn"),
        meta: { width: "reference", cellClassName: "font-mono text-xs", truncate: true },
        cell: ({ row }) => row.original.key,
      },
      {
        id: "actions",
        header: () => t("common.actions"),
        meta: { width: "actions", align: "right", sticky: "right" },
        cell: ({ row }) => {
          const trigger = row.original;
          const label = triggerLabel(trigger);
          return (
            <RowActions>
              <RowActionButton label={t("common.details")} icon={<Eye />} onClick={() => setDetailId(trigger.id)} />
              <RowActionButton
                label={`${t("triggers.fireAction")} ${label}`}
                icon={<Zap />}
                onClick={() => setFiring(trigger)}
              />
              <RowActionButton
                label={`${t(trigger.enabled ? "common.disable" : "common.enable")} ${label}`}
                icon={<Power />}
                onClick={() => toggle.mutate({ id: trigger.id, enabled: !trigger.enabled })}
              />
              <RowActionButton
                label={t("common.edit")}
                icon={<Pencil />}
                onClick={() =>
                  setEditing({ trigger, initial: formFromTrigger(trigger), instance: `edit-${trigger.id}` })
                }
              />
              <RowActionButton
                label={t("common.delete")}
                icon={<Trash2 />}
                variant="destructive"
                onClick={() => setDeleting(trigger)}
              />
            </RowActions>
          );
        },
      },
    ],
    [t, dateTime, toggle],
  );

  const filtered = search.trim() !== "" || typeFilter !== "all";
  return (
    <div className="flex min-w-0 flex-col gap-4 p-6" data-testid="triggers-page">
      {newToken ? (
        <Alert title={t("triggers.externalTriggerTokenDisplayedTime")} data-testid="trigger-token-alert">
          <div className="flex flex-col gap-1">
            <span>
              {t("triggers.entryAddress")}: <code className="font-mono break-all">{newToken.address}</code>
            </span>
            <span>
              {t("triggers.keyColumn")}: <code className="font-mono">{newToken.key}</code>
            </span>
            <code className="font-mono break-all" data-testid="trigger-token">
              {newToken.token}
            </code>
          </div>
        </Alert>
      ) : null}
      <DataTable<Trigger>
        ariaLabel={t("menu.triggers")}
        title={t("menu.triggers")}
        columns={columns}
        data={rows}
        getRowId={(trigger) => trigger.key}
        getRowProps={(trigger) => ({ "data-trigger-key": trigger.key, "data-trigger-id": trigger.id })}
        queryState={{ isError: list.isError, error: list.error, isPending: list.isPending, refetch: list.refetch }}
        state={
          list.isPending ? (
            <EmptyState title={t("common.loading")} description={t("triggers.loadingTriggersDescription")} />
          ) : undefined
        }
        search={{
          value: search,
          onValueChange: setSearch,
          placeholder: t("triggers.searchNameKeyPlaceholder"),
          getSearchText: (trigger) => `${trigger.name}\n${trigger.key}`,
        }}
        emptyState={
          filtered ? (
            <EmptyState
              title={t("triggers.searchResultsTitle")}
              description={t("triggers.triggerMatchingConditionDescription")}
            />
          ) : (
            <EmptyState title={t("triggers.emptyTitle")} description={t("triggers.triggersDescription")} />
          )
        }
        pagination={
          <span className="text-sm text-zinc-500 dark:text-zinc-400" data-testid="trigger-total">
            {t("common.total")} {rows.length} {t("triggers.triggers")}
          </span>
        }
        actions={
          <DataTableActions
            filters={
              <NativeSelect
                aria-label={t("common.typeColumn")}
                className="w-40"
                value={typeFilter}
                onChange={(e) => setTypeFilter(e.target.value as TypeFilter)}
              >
                <option value="all">{t("triggers.allTypes")}</option>
                <option value="timer">{t("triggers.timerType")}</option>
                <option value="external">{t("triggers.externalIncoming")}</option>
              </NativeSelect>
            }
            commands={
              <>
                <Button variant="outline" size="sm" disabled={list.isFetching} onClick={() => void list.refetch()}>
                  <RefreshCw aria-hidden className={list.isFetching ? "animate-spin" : undefined} />
                  {t("common.refresh")}
                </Button>
                <Button size="sm" onClick={openNew}>
                  <Plus aria-hidden />
                  {t("triggers.addTrigger")}
                </Button>
              </>
            }
          />
        }
      />
      {editing ? (
        <TriggerEditor
          key={editing.instance}
          trigger={editing.trigger}
          initial={editing.initial}
          onClose={() => setEditing(null)}
          onSaved={(saved) => {
            setEditing(null);
            const base = (localStore.read(SERVER_BASE_URI_STORAGE_KEY) ?? "").replace(/\/+$/, "");
            setNewToken(
              saved.token_once
                ? {
                    token: saved.token_once,
                    key: saved.key,
                    address: `${base}/api/v1/triggers/${encodeURIComponent(saved.id)}/fire`,
                  }
                : null,
            );
          }}
        />
      ) : null}
      <TriggerDetailDrawer trigger={detail} onClose={() => setDetailId(null)} dateTime={dateTime} />
      {firing ? <FireDialog key={firing.id} trigger={firing} onClose={() => setFiring(null)} /> : null}
      <Modal
        open={deleting !== null}
        onOpenChange={(open) => (open ? undefined : setDeleting(null))}
        busy={remove.isPending}
        testId="trigger-delete-dialog"
        title={t("triggers.confirmDeleteTriggerTitle")}
        description={t("triggers.deleteDescription")}
        footer={
          <>
            <Button variant="outline" disabled={remove.isPending} onClick={() => setDeleting(null)}>
              {t("common.cancel")}
            </Button>
            <Button
              variant="destructive"
              disabled={remove.isPending}
              onClick={() => deleting && remove.mutate(deleting.id, { onSuccess: () => setDeleting(null) })}
            >
              {t("common.delete")}
            </Button>
          </>
        }
      >
        <p className="text-sm text-zinc-800 dark:text-zinc-200">
          {t("triggers.confirmDeletionTrigger")}
          <strong>{deleting ? deleting.name || deleting.key || t("triggers.unnamed") : ""}</strong>
          {t("agentDefinitions.deleteMessageSuffix")}
        </p>
      </Modal>
    </div>
  );
}
