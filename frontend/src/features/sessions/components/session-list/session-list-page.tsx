// The session management page: a paged table with search, page size, open and delete, and the
// expert session dialog to create a session under the main session.
import { useEffect, useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { Plus, RefreshCw } from "lucide-react";
import { toast } from "sonner";
import { DataTable, DataTableActions } from "@orvane/business/data-table";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { Button } from "@orvane/business/ui/button";
import { EmptyState } from "@orvane/business/ui/empty-state";
import { NativeSelect } from "@orvane/business/ui/native-select";
import { useCreateExpertSession } from "../../api/create-expert-session";
import { ensureMainSession } from "../../api/ensure-main-session";
import { useSessionPage } from "../../api/list-session-pages";
import type { SessionRecord } from "../../model/session-record";
import { ExpertSessionDialog, type ExpertSessionChoice } from "../expert-session-dialog";
import { DeleteSessionDialog } from "../sidebar/delete-session-dialog";
import { sessionColumns } from "./session-columns";

export const PAGE_SIZES = [20, 50, 100] as const;
const SEARCH_SETTLE_MS = 300;

/** Pages for a total: the total over the page size, rounded up, at least 1. */
export const pageCount = (total: number, pageSize: number) => Math.max(1, Math.ceil(total / pageSize));

export function SessionListPage() {
  const { t, locale } = useConsoleLocale();
  const navigate = useNavigate();
  const [search, setSearch] = useState("");
  const [query, setQuery] = useState("");
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState<number>(20);
  const [deleting, setDeleting] = useState<SessionRecord | null>(null);
  const [creating, setCreating] = useState(false);
  const create = useCreateExpertSession();

  useEffect(() => {
    const timer = setTimeout(() => {
      setQuery(search.trim());
      setPage(1);
    }, SEARCH_SETTLE_MS);
    return () => clearTimeout(timer);
  }, [search]);

  const list = useSessionPage(page, pageSize, query);
  const total = list.data?.total ?? 0;
  const pages = pageCount(total, pageSize);
  useEffect(() => {
    if (list.data && !list.isPlaceholderData && page > pages) setPage(pages);
  }, [list.data, list.isPlaceholderData, page, pages]);

  const rows = useMemo(() => list.data?.items ?? [], [list.data]);
  const columns = useMemo(() => sessionColumns(t, locale, setDeleting), [t, locale]);

  const submitCreate = async (choice: ExpertSessionChoice) => {
    try {
      const parent = rows.find((session) => session.session_type === "main") ?? (await ensureMainSession());
      const session = await create.mutateAsync({ parentId: parent.id, expertId: choice.expertId, name: choice.name });
      setCreating(false);
      toast.success(t("sessionList.created"));
      void navigate(`/app/sessions?sessionId=${encodeURIComponent(session.id)}`);
    } catch (failure) {
      toast.error((failure as Error)?.message || t("common.tryAgainLater"));
    }
  };

  const refreshButton = (
    <Button variant="outline" size="sm" disabled={list.isFetching} onClick={() => void list.refetch()}>
      <RefreshCw className={list.isFetching ? "animate-spin" : undefined} aria-hidden />
      {t("common.refresh")}
    </Button>
  );

  return (
    <div className="flex min-w-0 flex-col gap-4 p-6" data-testid="session-list-page">
      <DataTable<SessionRecord>
        ariaLabel={t("menu.sessionList")}
        title={t("menu.sessionList")}
        columns={columns}
        data={rows}
        getRowId={(session) => session.id}
        getRowProps={(session) => ({ "data-session-id": session.id })}
        queryState={list}
        search={{
          mode: "remote",
          value: search,
          onValueChange: setSearch,
          placeholder: t("sessionList.searchPlaceholder"),
          isPending: list.isFetching && search.trim() !== query,
        }}
        state={
          list.isError ? (
            <EmptyState
              title={t("sessionList.readFailed")}
              description={(list.error as Error)?.message || t("common.tryAgainLater")}
            >
              {refreshButton}
            </EmptyState>
          ) : list.isPending ? (
            <EmptyState title={t("sessionList.loading")} />
          ) : undefined
        }
        emptyState={
          query ? (
            <EmptyState title={t("common.noMatches")} description={t("sessionList.filterEmptyDescription")} />
          ) : (
            <EmptyState title={t("menu.sessionList")} description={t("sessionList.emptyDescription")} />
          )
        }
        actions={
          <DataTableActions
            filters={
              <NativeSelect
                aria-label={t("sessionList.pageSize")}
                value={String(pageSize)}
                className="h-8 w-auto"
                onChange={(event) => {
                  setPageSize(Number(event.target.value));
                  setPage(1);
                }}
              >
                {PAGE_SIZES.map((size) => (
                  <option key={size} value={size}>
                    {`${size} / ${t("common.page")}`}
                  </option>
                ))}
              </NativeSelect>
            }
            commands={
              <>
                {refreshButton}
                <Button size="sm" onClick={() => setCreating(true)}>
                  <Plus aria-hidden />
                  {t("sessionList.create")}
                </Button>
              </>
            }
          />
        }
        pagination={
          <div
            className="flex items-center justify-between gap-3 text-sm text-zinc-500"
            data-slot="session-list-footer"
          >
            <span>{t("sessionList.footer", { total, page: Math.min(page, pages), totalPages: pages })}</span>
            <div className="flex gap-2">
              <Button
                variant="outline"
                size="sm"
                disabled={page <= 1 || list.isFetching}
                onClick={() => setPage((current) => Math.max(1, current - 1))}
              >
                {t("common.previousPage")}
              </Button>
              <Button
                variant="outline"
                size="sm"
                disabled={page >= pages || list.isFetching}
                onClick={() => setPage((current) => Math.min(pages, current + 1))}
              >
                {t("common.nextPage")}
              </Button>
            </div>
          </div>
        }
      />
      <DeleteSessionDialog session={deleting} onClose={() => setDeleting(null)} />
      <ExpertSessionDialog
        open={creating}
        kind={{ type: "plain" }}
        allowed
        creating={create.isPending}
        onOpenChange={setCreating}
        onCreate={(choice) => void submitCreate(choice)}
      />
    </div>
  );
}
