import { ChevronsUpDown, LoaderCircle } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/button";
import { Input } from "../../../ui/input";
import { useSessionChoices, type SessionChoice } from "../api/list-sessions";

const choiceLabel = (s: SessionChoice) => `${s.name || s.id}${s.session_type ? ` · ${s.session_type}` : ""}`;

/** A button that opens a searchable list of the user's sessions; the list loads on first opening. */
export function SessionPicker({ id, value, onChange }: { id?: string; value: string; onChange: (id: string) => void }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [opened, setOpened] = useState(false);
  const [search, setSearch] = useState("");
  const sessions = useSessionChoices(opened);
  const chosen = sessions.data?.find((s) => s.id === value);
  const q = search.trim().toLowerCase();
  const shown = (sessions.data ?? []).filter(
    (s) => !q || [choiceLabel(s), s.id, s.session_type].some((text) => text.toLowerCase().includes(q)),
  );
  return (
    <div className="flex flex-col gap-2">
      <Button
        id={id}
        variant="outline"
        className="justify-between font-normal"
        aria-label={t("triggers.targetSessionAriaLabel")}
        aria-expanded={open}
        onClick={() => {
          setOpened(true);
          setOpen((v) => !v);
        }}
      >
        <span className="truncate">{chosen ? choiceLabel(chosen) : value || t("triggers.session")}</span>
        <ChevronsUpDown aria-hidden />
      </Button>
      {open ? (
        <div
          className="flex flex-col gap-2 rounded-md border border-zinc-200 p-2 dark:border-zinc-800"
          data-testid="session-picker"
        >
          <Input
            value={search}
            autoFocus
            placeholder={t("triggers.searchSessionNameIdTypePlaceholder")}
            onChange={(e) => setSearch(e.target.value)}
          />
          <div className="text-xs font-medium text-zinc-500 dark:text-zinc-400">{t("triggers.availableSessions")}</div>
          <ul className="max-h-[18rem] overflow-auto" role="listbox">
            {sessions.isPending ? (
              <li className="flex items-center gap-2 p-2 text-sm text-zinc-500">
                <LoaderCircle className="size-4 animate-spin" aria-hidden />
                {t("common.loading")}
              </li>
            ) : shown.length === 0 ? (
              <li className="p-2 text-sm text-zinc-500">{t("triggers.matchingSessions")}</li>
            ) : (
              shown.map((s) => (
                <li key={s.id} role="option" aria-selected={s.id === value}>
                  <button
                    type="button"
                    className="flex w-full flex-col items-start rounded px-2 py-1.5 text-left hover:bg-zinc-100 aria-selected:bg-zinc-100 dark:hover:bg-zinc-900"
                    onClick={() => {
                      onChange(s.id);
                      setOpen(false);
                      setSearch("");
                    }}
                  >
                    <span className="text-sm text-zinc-900 dark:text-zinc-100">{s.name || s.id}</span>
                    <span className="font-mono text-xs text-zinc-500">
                      {s.id} · {s.session_type}
                    </span>
                  </button>
                </li>
              ))
            )}
          </ul>
        </div>
      ) : null}
    </div>
  );
}
