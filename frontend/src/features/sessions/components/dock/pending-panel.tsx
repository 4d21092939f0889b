// The agent's question above the composer: the general form, or the sub-session creation panel.
// The panel starts afresh for every new request (the caller keys it by the request's fingerprint).
import { useState } from "react";
import { useConsoleLocale } from "@orvane/business/i18n/console-locale-provider";
import { Badge } from "@orvane/business/ui/badge";
import { Button } from "@orvane/business/ui/button";
import { cn } from "@orvane/business/ui/cn";
import { NativeSelect } from "@orvane/business/ui/native-select";
import { Textarea } from "@orvane/business/ui/textarea";
import type { SessionId } from "@orvane/business/validation/ids";
import type { PendingRequest } from "../../channel-protocol";
import {
  answerValues,
  canConfirm,
  confirmLabelKey,
  formFields,
  initialPanelState,
  isSubSessionRequest,
  noteKey,
  payloadText,
  selectLayout,
  showsNote,
  SKILL_IDS_KEY,
  TOOL_IDS_KEY,
  type AnswerValues,
  type PanelState,
} from "../../model/dock-answer";
import { PendingField } from "./pending-field";

export interface PendingPanelProps {
  sessionId: SessionId;
  request: PendingRequest;
  /** answering is allowed (a session is selected, nothing in flight for it, not compressing) */
  allowed: boolean;
  /** the "Additional information" action is allowed */
  supplementAllowed: boolean;
  onConfirm: (values: AnswerValues | null) => Promise<boolean>;
  onCancel: () => Promise<boolean>;
  onSupplement: () => void;
}

export function PendingPanel({
  sessionId,
  request,
  allowed,
  supplementAllowed,
  onConfirm,
  onCancel,
  onSupplement,
}: PendingPanelProps) {
  const { t } = useConsoleLocale();
  const [state, setState] = useState<PanelState>(() => initialPanelState(request));
  const [sending, setSending] = useState(false);
  const [uploads, setUploads] = useState(0);
  const subSession = isSubSessionRequest(request);
  const busy = sending || uploads > 0;
  const confirmEnabled = allowed && !busy && canConfirm(request, state);

  const send = async (run: () => Promise<boolean>) => {
    setSending(true);
    try {
      await run();
    } finally {
      setSending(false);
    }
  };
  const setField = (key: string, value: string) =>
    setState((s) => ({ ...s, fieldValues: { ...s.fieldValues, [key]: value } }));

  return (
    <section
      data-slot="pending-request"
      data-kind={request.kind}
      aria-label={request.summary || t("pending.request.waitingConfirmation")}
      className="rounded-lg border border-sky-300 bg-white dark:border-sky-800 dark:bg-zinc-950"
    >
      <div className="flex max-h-[min(62vh,36rem)] flex-col gap-3 overflow-y-auto p-3">
        <div>
          <h3 className="flex items-center gap-2 font-semibold text-zinc-900 dark:text-zinc-100">
            {request.summary ||
              t(subSession ? "pending.createSub.continueAddSubSession" : "pending.request.waitingConfirmation")}
            {subSession && <Badge>{t("pending.fillDetailsStage")}</Badge>}
          </h3>
          {request.detail && (
            <p className="mt-1 whitespace-pre-line text-zinc-600 dark:text-zinc-300">{request.detail}</p>
          )}
        </div>
        {request.kind === "select" && request.options.length > 0 && (
          <SelectChoice
            request={request}
            value={state.choice}
            disabled={busy}
            onChange={(choice) => setState((s) => ({ ...s, choice }))}
          />
        )}
        {request.kind === "multiselect" && request.options.length > 0 && (
          <MultiChoice
            request={request}
            value={state.choice}
            disabled={busy}
            onChange={(choice) => setState((s) => ({ ...s, choice }))}
          />
        )}
        {formFields(request).map((field) => (
          <PendingField
            key={field.key}
            sessionId={sessionId}
            field={field}
            value={state.fieldValues[field.key] ?? ""}
            onChange={(value) => setField(field.key, value)}
            disabled={sending}
            searchList={subSession}
            onUploadingChange={(on) => setUploads((n) => n + (on ? 1 : -1))}
          />
        ))}
        {subSession &&
          ([TOOL_IDS_KEY, SKILL_IDS_KEY] as const).map((key) =>
            state.capabilityIds?.[key] ? (
              <CapabilityBox
                key={key}
                request={request}
                fieldKey={key}
                chosen={state.capabilityIds[key]}
                disabled={busy}
                onChange={(ids) => setState((s) => ({ ...s, capabilityIds: { ...s.capabilityIds, [key]: ids } }))}
              />
            ) : null,
          )}
        {showsNote(request) && (
          <label className="flex flex-col gap-1">
            <span className="text-xs font-medium text-zinc-700 dark:text-zinc-300">
              {payloadText(request, "note_label") || t("pending.request.additional")}
            </span>
            {payloadText(request, "note_description") && (
              <span className="text-xs text-zinc-500">{payloadText(request, "note_description")}</span>
            )}
            <Textarea
              rows={2}
              data-note-key={noteKey(request)}
              placeholder={payloadText(request, "note_placeholder")}
              value={state.note}
              disabled={sending}
              onChange={(e) => setState((s) => ({ ...s, note: e.target.value }))}
            />
          </label>
        )}
      </div>
      <div className="flex flex-wrap items-center justify-end gap-2 border-t border-zinc-100 px-3 py-2 dark:border-zinc-800">
        <p className="mr-auto text-xs text-zinc-500 dark:text-zinc-400">
          {t(subSession ? "pending.footerDefault" : "pending.request.systemContinueAskMinimumAvailable")}
        </p>
        {request.kind !== "supplement" && supplementAllowed && (
          <Button size="sm" variant="ghost" disabled={busy} onClick={onSupplement}>
            {t("pending.request.additional")}
          </Button>
        )}
        <Button size="sm" variant="outline" disabled={!allowed || busy} onClick={() => void send(onCancel)}>
          {request.cancel_label || t("common.cancel")}
        </Button>
        <Button
          size="sm"
          disabled={!confirmEnabled}
          onClick={() => void send(() => onConfirm(answerValues(request, state)))}
        >
          {request.confirm_label || t(confirmLabelKey(request))}
        </Button>
      </div>
    </section>
  );
}

function SelectChoice({
  request,
  value,
  disabled,
  onChange,
}: {
  request: PendingRequest;
  value: string;
  disabled: boolean;
  onChange: (value: string) => void;
}) {
  const { t } = useConsoleLocale();
  const chosen = request.options.find((option) => option.value === value);
  const hint = chosen ? chosen.description || chosen.label || chosen.value : "";
  return (
    <div className="flex flex-col gap-1">
      <span className="text-xs font-medium text-zinc-700 dark:text-zinc-300">{t("pending.request.candidates")}</span>
      {selectLayout(request.options) === "buttons" ? (
        <div role="radiogroup" aria-label={t("pending.request.candidates")} className="flex flex-wrap gap-2">
          {request.options.map((option) => (
            <Button
              key={option.value}
              type="button"
              size="sm"
              role="radio"
              aria-checked={option.value === value}
              variant={option.value === value ? "primary" : "outline"}
              disabled={disabled}
              onClick={() => onChange(option.value)}
            >
              {option.label || option.value}
            </Button>
          ))}
        </div>
      ) : (
        <NativeSelect
          aria-label={t("pending.request.candidates")}
          value={value}
          disabled={disabled}
          onChange={(e) => onChange(e.target.value)}
        >
          <option value="">{t("pending.request.please")}</option>
          {request.options.map((option) => (
            <option key={option.value} value={option.value}>
              {option.label || option.value}
            </option>
          ))}
        </NativeSelect>
      )}
      {hint && <p className="text-xs text-zinc-500 dark:text-zinc-400">{hint}</p>}
    </div>
  );
}

function MultiChoice({
  request,
  value,
  disabled,
  onChange,
}: {
  request: PendingRequest;
  value: string;
  disabled: boolean;
  onChange: (value: string) => void;
}) {
  const { t } = useConsoleLocale();
  const chosen = new Set(value ? value.split(",") : []);
  const toggle = (option: string, on: boolean) => {
    // the order of the options, not of the clicks
    onChange(
      request.options
        .map((o) => o.value)
        .filter((v) => (v === option ? on : chosen.has(v)))
        .join(","),
    );
  };
  return (
    <fieldset className="flex flex-col gap-1">
      <legend className="text-xs font-medium text-zinc-700 dark:text-zinc-300">
        {t("pending.request.candidates")}
      </legend>
      {request.options.map((option) => (
        <label key={option.value} className="flex items-start gap-2 text-sm">
          <input
            type="checkbox"
            className="mt-1"
            checked={chosen.has(option.value)}
            disabled={disabled}
            onChange={(e) => toggle(option.value, e.target.checked)}
          />
          <span className="flex flex-col">
            <span>{option.label || option.value}</span>
            {option.description && <span className="text-xs text-zinc-500">{option.description}</span>}
          </span>
        </label>
      ))}
    </fieldset>
  );
}

/** The tools or skills a new sub-session starts with, picked from the field's options. */
function CapabilityBox({
  request,
  fieldKey,
  chosen,
  disabled,
  onChange,
}: {
  request: PendingRequest;
  fieldKey: typeof TOOL_IDS_KEY | typeof SKILL_IDS_KEY;
  chosen: readonly string[];
  disabled: boolean;
  onChange: (ids: string[]) => void;
}) {
  const { t } = useConsoleLocale();
  const field = request.fields.find((f) => f.key === fieldKey);
  if (!field) return null;
  const tools = fieldKey === TOOL_IDS_KEY;
  const title = field.label || t(tools ? "common.tools" : "common.skillsTitle");
  const description =
    field.description ||
    t(
      tools
        ? "pending.createSub.toolStartBaselineSubSessionDescription"
        : "pending.createSub.skillSelectionDescription",
    );
  const picked = new Set(chosen);
  return (
    <fieldset
      data-slot="capability-box"
      data-field-key={fieldKey}
      className="flex flex-col gap-1 rounded-md border border-zinc-200 p-2 dark:border-zinc-700"
    >
      <legend className="px-1 text-xs font-medium text-zinc-700 dark:text-zinc-300">{title}</legend>
      <p className="text-xs text-zinc-500">{description}</p>
      {field.options.length === 0 && chosen.length === 0 ? (
        <p className="text-xs text-zinc-500">{t("pending.createSub.noneChosen")}</p>
      ) : (
        <ul className="flex flex-wrap gap-2">
          {[
            ...field.options,
            ...chosen
              .filter((id) => !field.options.some((o) => o.value === id))
              .map((id) => ({ value: id, label: id, description: "" })),
          ].map((option) => (
            <li key={option.value}>
              <label className={cn("flex items-center gap-1 text-xs", disabled && "opacity-60")}>
                <input
                  type="checkbox"
                  checked={picked.has(option.value)}
                  disabled={disabled}
                  onChange={(e) =>
                    onChange(e.target.checked ? [...chosen, option.value] : chosen.filter((id) => id !== option.value))
                  }
                />
                {option.label || option.value}
              </label>
            </li>
          ))}
        </ul>
      )}
    </fieldset>
  );
}
