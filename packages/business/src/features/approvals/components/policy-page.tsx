import { ArrowDown, ArrowUp, Plus, Save, Trash2 } from "lucide-react";
import { useCallback, useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { shownErrorText } from "../../../api/error-report";
import { SearchInput } from "../../../data-table";
import { Button } from "../../../ui/button";
import { Badge, EmptyState, ErrorAlert } from "../../../ui/feedback";
import { SectionCard } from "../../../ui/section-card";
import { useMyPolicy } from "../api/get-policy";
import { useSaveMyPolicy } from "../api/save-policy";
import { choiceLabel, DECISION_CHOICES, OPERATION_CHOICES, ruleSearchText, ruleSummary } from "../model/labels";
import {
  changeRules,
  countRules,
  effectiveDecision,
  followEditor,
  parsePolicy,
  policyText,
  prepareForSave,
  rulesOf,
  withDecisions,
  type PolicyError,
  type PolicyScope,
  type Rule,
  type RuleChange,
} from "../model/policy";
import { CodeEditor } from "./code-editor";
import { AddRuleDialog, RuleEditorDrawer } from "./rule-dialogs";
import { UnsavedGuard } from "./unsaved-dialog";

const SCOPE: PolicyScope = "user";

/** The personal approval policy: a visual rule editor and a JSON editor over the same text. */
export function PolicyPage() {
  const { t } = useTranslation();
  const query = useMyPolicy();
  const saveMutation = useSaveMyPolicy();
  const [text, setText] = useState<string | null>(null);
  const [baseline, setBaseline] = useState("");
  const [tab, setTab] = useState<"visual" | "json">("visual");
  const [search, setSearch] = useState("");
  const [editing, setEditing] = useState<number | null>(null);
  const [adding, setAdding] = useState<"generic" | "tool" | null>(null);
  const [formatError, setFormatError] = useState<string | null>(null);

  useEffect(() => {
    if (text !== null || !query.data) return;
    const loaded = policyText(withDecisions(query.data, SCOPE));
    setText(loaded);
    setBaseline(loaded);
  }, [query.data, text]);

  const current = text ?? "";
  const parsed = useMemo(() => parsePolicy(current, SCOPE), [current]);
  const errorText = (error: PolicyError) => ("key" in error ? t(error.key) : error.message);
  const rules = parsed.ok ? rulesOf(parsed.policy) : [];
  const counts = countRules(rules, SCOPE);
  const dirty = text !== null && current !== baseline;
  const loading = text === null && query.isPending;

  const applyChange = (change: RuleChange) => {
    const now = parsePolicy(current, SCOPE);
    if (!now.ok) {
      toast.error(errorText(now.error));
      return;
    }
    setText(policyText(changeRules(now.policy, change)));
    setEditing((open) => followEditor(open, change, rulesOf(now.policy).length));
  };

  const save = useCallback(async (): Promise<boolean> => {
    const now = parsePolicy(current, SCOPE);
    if (!now.ok) {
      toast.error("key" in now.error ? t(now.error.key) : now.error.message);
      return false;
    }
    try {
      const saved = await saveMutation.mutateAsync(prepareForSave(now.policy, SCOPE));
      const savedText = policyText(withDecisions(saved, SCOPE));
      setText(savedText);
      setBaseline(savedText);
      toast.success(t("adminApprovalPolicy.userSaved"));
      return true;
    } catch (error) {
      toast.error(shownErrorText(error));
      return false;
    }
  }, [current, saveMutation, t]);

  const format = (): string | null => {
    const now = parsePolicy(current, SCOPE);
    if (!now.ok) {
      const message = "message" in now.error ? now.error.message : t("commonUi.codeEditor.formatFailed");
      setFormatError(message);
      return message;
    }
    setFormatError(null);
    setText(policyText(now.policy));
    return null;
  };

  const query_ = search.trim().toLocaleLowerCase();
  const shown = rules
    .map((rule, index) => ({ rule, index }))
    .filter(
      ({ rule, index }) =>
        !query_ ||
        ruleSearchText(t, rule, index, choiceLabel(t, DECISION_CHOICES, effectiveDecision(rule, SCOPE))).includes(
          query_,
        ),
    );

  if (query.isError && text === null) {
    return (
      <div className="p-6">
        <ErrorAlert>{shownErrorText(query.error)}</ErrorAlert>
      </div>
    );
  }

  return (
    <div className="flex min-w-0 flex-col gap-4 p-6" data-testid="approval-policy-page">
      <header className="flex items-center gap-3">
        <h1 className="flex-1 text-lg font-semibold text-zinc-900 dark:text-zinc-50">{t("menu.approvalPolicy")}</h1>
        <Button
          variant={dirty ? "destructive" : "primary"}
          disabled={saveMutation.isPending || loading || !parsed.ok}
          onClick={() => void save()}
          data-dirty={dirty || undefined}
        >
          <Save aria-hidden />
          {t("common.saveConfig")}
        </Button>
      </header>
      {loading ? (
        <EmptyState title={t("common.reading")} description={t("adminApprovalPolicy.loadingDescription")} />
      ) : (
        <>
          <SectionCard
            title={t("adminApprovalPolicy.summaryTitle")}
            description={t("adminApprovalPolicy.summaryDescription")}
          >
            <dl className="grid grid-cols-2 gap-3 sm:grid-cols-5" data-testid="policy-counts">
              {(
                [
                  ["ruleCount", counts.rules],
                  ["inheritCount", counts.inherit],
                  ["approvalCount", counts.approval],
                  ["denyCount", counts.deny],
                  ["allowCount", counts.allow],
                ] as const
              ).map(([key, value]) => (
                <div key={key} className="rounded-lg border border-zinc-200 px-3 py-2 dark:border-zinc-800">
                  <dt className="text-xs text-zinc-500 dark:text-zinc-400">{t(`adminApprovalPolicy.${key}`)}</dt>
                  <dd className="text-lg font-semibold text-zinc-900 dark:text-zinc-100" data-count={key}>
                    {value}
                  </dd>
                </div>
              ))}
            </dl>
          </SectionCard>
          <div className="flex items-center gap-2 border-b border-zinc-200 dark:border-zinc-800" role="tablist">
            {(["visual", "json"] as const).map((value) => (
              <button
                key={value}
                role="tab"
                type="button"
                aria-selected={tab === value}
                onClick={() => setTab(value)}
                className="-mb-px border-b-2 border-transparent px-3 py-2 text-sm text-zinc-500 aria-selected:border-zinc-900 aria-selected:text-zinc-900 dark:text-zinc-400 dark:aria-selected:border-zinc-100 dark:aria-selected:text-zinc-100"
              >
                {t(value === "visual" ? "adminApprovalPolicy.visualEditor" : "adminApprovalPolicy.advancedJson")}
              </button>
            ))}
            <span className="flex-1" />
            <Badge
              className={parsed.ok ? undefined : "border-red-300 text-red-700 dark:border-red-800 dark:text-red-300"}
            >
              {t(parsed.ok ? "adminApprovalPolicy.configValid" : "adminApprovalPolicy.configInvalid")}
            </Badge>
          </div>
          {tab === "visual" ? (
            <SectionCard
              title={t("adminApprovalPolicy.visualTitle")}
              description={t("adminApprovalPolicy.visualDescription")}
              aside={
                <div className="flex gap-2">
                  <Button variant="outline" size="sm" disabled={!parsed.ok} onClick={() => setAdding("tool")}>
                    <Plus aria-hidden />
                    {t("adminApprovalPolicy.addToolRule")}
                  </Button>
                  <Button size="sm" disabled={!parsed.ok} onClick={() => setAdding("generic")}>
                    <Plus aria-hidden />
                    {t("adminApprovalPolicy.addRule")}
                  </Button>
                </div>
              }
            >
              <div className="flex flex-col gap-3">
                <SearchInput
                  value={search}
                  onValueChange={setSearch}
                  placeholder={t("adminApprovalPolicy.searchPlaceholder")}
                />
                {!parsed.ok ? (
                  <ErrorAlert>{errorText(parsed.error)}</ErrorAlert>
                ) : rules.length === 0 ? (
                  <EmptyState
                    title={t("adminApprovalPolicy.emptyRulesTitle")}
                    description={t("adminApprovalPolicy.emptyUserRulesDescription")}
                  >
                    <Button size="sm" onClick={() => setAdding("generic")}>
                      {t("adminApprovalPolicy.addRule")}
                    </Button>
                  </EmptyState>
                ) : shown.length === 0 ? (
                  <EmptyState
                    title={t("common.noMatches")}
                    description={t("adminApprovalPolicy.searchEmptyDescription")}
                  />
                ) : (
                  <ol className="flex flex-col gap-2" data-testid="policy-rules">
                    {shown.map(({ rule, index }) => (
                      <RuleRow
                        key={index}
                        rule={rule}
                        index={index}
                        last={index === rules.length - 1}
                        onOpen={() => setEditing(index)}
                        onChange={applyChange}
                      />
                    ))}
                  </ol>
                )}
              </div>
            </SectionCard>
          ) : (
            <SectionCard
              title={t("adminApprovalPolicy.advancedTitle")}
              description={t("adminApprovalPolicy.advancedDescription")}
            >
              <CodeEditor
                ariaLabel={t("adminApprovalPolicy.advancedJson")}
                language="JSON"
                value={current}
                onChange={(value) => {
                  setFormatError(null);
                  setText(value);
                }}
                onFormat={format}
                formatError={formatError}
                error={parsed.ok ? undefined : errorText(parsed.error)}
              />
            </SectionCard>
          )}
        </>
      )}
      <RuleEditorDrawer
        index={editing}
        rule={editing === null ? undefined : rules[editing]}
        scope={SCOPE}
        onClose={() => setEditing(null)}
        onChange={(index, rule) => applyChange({ kind: "replace", index, rule })}
      />
      <AddRuleDialog
        kind={adding}
        scope={SCOPE}
        onClose={() => setAdding(null)}
        onCreate={(rule) => {
          applyChange({ kind: "append", rule });
          setAdding(null);
        }}
      />
      <UnsavedGuard
        dirty={dirty}
        saving={saveMutation.isPending}
        description={t("adminApprovalPolicy.userUnsavedDescription")}
        save={save}
      />
    </div>
  );
}

function RuleRow({
  rule,
  index,
  last,
  onOpen,
  onChange,
}: {
  rule: Rule;
  index: number;
  last: boolean;
  onOpen: () => void;
  onChange: (change: RuleChange) => void;
}) {
  const { t } = useTranslation();
  const decision = effectiveDecision(rule, SCOPE);
  const stop = (change: RuleChange) => (event: React.MouseEvent) => {
    event.stopPropagation();
    onChange(change);
  };
  return (
    <li
      tabIndex={0}
      data-rule-index={index}
      onClick={onOpen}
      onKeyDown={(event) => {
        if (event.target === event.currentTarget && (event.key === "Enter" || event.key === " ")) {
          event.preventDefault();
          onOpen();
        }
      }}
      className="flex cursor-pointer items-center gap-3 rounded-lg border border-zinc-200 px-3 py-2 hover:bg-zinc-50 focus-visible:ring-2 focus-visible:ring-zinc-400 focus-visible:outline-none dark:border-zinc-800 dark:hover:bg-zinc-900"
    >
      <span className="font-mono text-xs text-zinc-500">#{index + 1}</span>
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <div className="flex flex-wrap items-center gap-2">
          <span className="text-sm font-medium text-zinc-900 dark:text-zinc-100">
            {choiceLabel(t, OPERATION_CHOICES, rule.operation)}
          </span>
          <Badge
            className={
              decision === "deny" ? "border-red-300 text-red-700 dark:border-red-800 dark:text-red-300" : undefined
            }
            data-decision={decision}
          >
            {choiceLabel(t, DECISION_CHOICES, decision)}
          </Badge>
          {typeof rule.tool_id === "string" && rule.tool_id ? (
            <Badge className="font-mono">{rule.tool_id}</Badge>
          ) : null}
        </div>
        <span className="truncate text-xs text-zinc-500 dark:text-zinc-400">{ruleSummary(t, rule)}</span>
      </div>
      <Button
        variant="ghost"
        size="icon"
        aria-label={t("adminApprovalPolicy.moveUp")}
        disabled={index === 0}
        onClick={stop({ kind: "move", index, by: -1 })}
      >
        <ArrowUp aria-hidden />
      </Button>
      <Button
        variant="ghost"
        size="icon"
        aria-label={t("adminApprovalPolicy.moveDown")}
        disabled={last}
        onClick={stop({ kind: "move", index, by: 1 })}
      >
        <ArrowDown aria-hidden />
      </Button>
      <Button
        variant="destructive"
        size="icon"
        aria-label={t("common.delete")}
        onClick={stop({ kind: "delete", index })}
      >
        <Trash2 aria-hidden />
      </Button>
    </li>
  );
}
