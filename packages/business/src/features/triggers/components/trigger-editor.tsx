import { Check, Copy } from "lucide-react";
import { useId, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../../ui/button";
import { Input, NativeSelect } from "../../../ui/input";
import { Switch } from "../../../ui/switch";
import { Textarea } from "../../../ui/textarea";
import { useSaveTrigger } from "../api/save-trigger";
import type { Trigger } from "../api/trigger-records";
import {
  buildTriggerBody,
  convertInterval,
  rewriteKeyPrefix,
  withTimingMode,
  type IntervalUnit,
  type TimingMode,
  type TriggerForm,
} from "../model/schedule";
import { useCopied } from "./copy-text";
import { HelpLabel } from "./help-label";
import { Modal } from "./modal";
import { SessionPicker } from "./session-picker";

export interface TriggerEditorProps {
  /** the trigger being edited, or null for a new one */
  trigger: Trigger | null;
  initial: TriggerForm;
  onClose: () => void;
  /** the saved trigger, with its one-time token when the server generated one */
  onSaved: (trigger: Trigger) => void;
}

const WEEKDAYS = [
  ["1", "monday"],
  ["2", "tuesday"],
  ["3", "wednesday"],
  ["4", "thursday"],
  ["5", "friday"],
  ["6", "saturday"],
  ["0", "sunday"],
] as const;

/** The dialog that creates or edits one trigger. */
export function TriggerEditor({ trigger, initial, onClose, onSaved }: TriggerEditorProps) {
  const { t } = useTranslation();
  const id = useId();
  const save = useSaveTrigger();
  const [form, setForm] = useState(initial);
  const { copied, copy } = useCopied();
  const set = <K extends keyof TriggerForm>(key: K, value: TriggerForm[K]) => setForm((f) => ({ ...f, [key]: value }));

  const field = (key: string, label: string, help: string, control: ReactNode, wide = false) => (
    <div className={"flex flex-col gap-1" + (wide ? " sm:col-span-2" : "")}>
      <HelpLabel htmlFor={`${id}-${key}`} help={help}>
        {label}
      </HelpLabel>
      {control}
    </div>
  );
  const text = (key: keyof TriggerForm, label: string, help: string, extra: Record<string, unknown> = {}) =>
    field(
      key,
      label,
      help,
      <Input
        id={`${id}-${key}`}
        value={form[key] as string}
        onChange={(e) => set(key, e.target.value as never)}
        {...extra}
      />,
    );

  return (
    <Modal
      open
      wide
      onOpenChange={(open) => (open ? undefined : onClose())}
      busy={save.isPending}
      testId="trigger-editor"
      title={t(trigger ? "triggers.editTrigger" : "triggers.addTrigger")}
      footer={
        <>
          <Button variant="outline" disabled={save.isPending} onClick={onClose}>
            {t("common.cancel")}
          </Button>
          <Button
            disabled={save.isPending}
            onClick={() =>
              save.mutate(
                { id: trigger?.id ?? null, body: buildTriggerBody(form) },
                { onSuccess: (saved) => onSaved(saved) },
              )
            }
          >
            {t("common.save")}
          </Button>
        </>
      }
    >
      <div className="grid gap-3 sm:grid-cols-2">
        {text("name", t("common.name"), t("triggers.triggerNameHelp"), {
          placeholder: t("triggers.exampleDailyJournalPlaceholder"),
        })}
        {field(
          "key",
          t("triggers.key"),
          t("triggers.userLevelUniqueTriggerId"),
          <div className="flex gap-2">
            <Input id={`${id}-key`} readOnly value={form.key} className="font-mono" />
            <Button
              variant="outline"
              size="icon"
              disabled={!form.key.trim()}
              aria-label={t(copied ? "triggers.keyCopiedAriaLabel" : "triggers.copyKeyAriaLabel")}
              onClick={() => copy(form.key)}
            >
              {copied ? <Check aria-hidden /> : <Copy aria-hidden />}
            </Button>
          </div>,
        )}
        {field(
          "type",
          t("common.typeColumn"),
          t("triggers.scheduledHitsScheduledServerExternal"),
          <NativeSelect
            id={`${id}-type`}
            value={form.type}
            disabled={trigger !== null}
            onChange={(e) => {
              const type = e.target.value === "external" ? "external" : "timer";
              setForm((f) => ({ ...f, type, key: rewriteKeyPrefix(f.key, type) }));
            }}
          >
            <option value="timer">{t("triggers.timerType")}</option>
            <option value="external">{t("triggers.externalType")}</option>
          </NativeSelect>,
        )}
        {field(
          "scope",
          t("triggers.contextScopeLabel"),
          t("triggers.contextScopeHelp"),
          <NativeSelect
            id={`${id}-scope`}
            value={form.contextScope}
            onChange={(e) => set("contextScope", e.target.value as TriggerForm["contextScope"])}
          >
            <option value="full">{t("triggers.fullContext")}</option>
            <option value="sliced">{t("triggers.slicedContext")}</option>
            <option value="notify">{t("triggers.notify")}</option>
          </NativeSelect>,
        )}
        {field(
          "enabled",
          t("common.status"),
          t("triggers.triggerDefinitionRemainsClosingBut"),
          <label className="flex h-9 items-center gap-2 text-sm">
            <Switch
              checked={form.enabled}
              onCheckedChange={(v) => set("enabled", v)}
              aria-label={t(form.enabled ? "common.enabled" : "common.disabled")}
            />
            {t(form.enabled ? "common.enabled" : "common.disabled")}
          </label>,
        )}
        {field(
          "session",
          t("triggers.targetSession"),
          t("triggers.eventHitFixedlyDeliveredSession"),
          <SessionPicker
            id={`${id}-session`}
            value={form.targetSessionId}
            onChange={(v) => set("targetSessionId", v)}
          />,
        )}
        {field(
          "message",
          t("triggers.activationMessage"),
          t("triggers.optionalTriggerHitsOverwrittenTime"),
          <Textarea
            id={`${id}-message`}
            rows={4}
            value={form.activationMessage}
            placeholder={t("triggers.activationExamplePlaceholder")}
            onChange={(e) => set("activationMessage", e.target.value)}
          />,
          true,
        )}
        {form.type === "timer" ? (
          <TimerSection id={id} form={form} setForm={setForm} field={field} text={text} />
        ) : (
          text("token", t("triggers.token"), t("triggers.externalPortalAuthenticationTokenLeave"), {
            placeholder: t("triggers.leftBlankServerGenerateTokenPlaceholder"),
            autoComplete: "off",
          })
        )}
        {text(
          "expiresAt",
          t("triggers.expirationTimeUnixMilliseconds"),
          t("triggers.expirationTimeDefinedTriggerUnix"),
          {
            inputMode: "numeric",
          },
        )}
        {text("maxFireCount", t("triggers.maxFireCount"), t("triggers.maxFireCountHelp"), { inputMode: "numeric" })}
      </div>
    </Modal>
  );
}

function TimerSection({
  id,
  form,
  setForm,
  field,
  text,
}: {
  id: string;
  form: TriggerForm;
  setForm: (update: (f: TriggerForm) => TriggerForm) => void;
  field: (key: string, label: string, help: string, control: ReactNode, wide?: boolean) => ReactNode;
  text: (key: keyof TriggerForm, label: string, help: string, extra?: Record<string, unknown>) => ReactNode;
}) {
  const { t } = useTranslation();
  return (
    <>
      {field(
        "mode",
        t("triggers.timingMode"),
        t("triggers.timingModeHelp"),
        <NativeSelect
          id={`${id}-mode`}
          value={form.mode}
          onChange={(e) => setForm((f) => withTimingMode(f, e.target.value as TimingMode))}
        >
          <option value="interval">{t("triggers.intervalTime")}</option>
          <option value="fixed_time">{t("triggers.time")}</option>
          <option value="at">{t("triggers.absoluteTime")}</option>
        </NativeSelect>,
      )}
      {form.mode === "interval"
        ? field(
            "interval",
            t("triggers.interval"),
            t("triggers.intervalHelp"),
            <div className="flex gap-2">
              <Input
                id={`${id}-interval`}
                type="number"
                min={0}
                step="any"
                value={form.intervalValue}
                onChange={(e) => setForm((f) => ({ ...f, intervalValue: e.target.value }))}
              />
              <NativeSelect
                aria-label={t("triggers.intervalUnit")}
                value={form.intervalUnit}
                onChange={(e) => {
                  const unit = e.target.value as IntervalUnit;
                  setForm((f) => ({
                    ...f,
                    intervalUnit: unit,
                    intervalValue: convertInterval(f.intervalValue, f.intervalUnit, unit),
                  }));
                }}
              >
                <option value="second">{t("triggers.seconds")}</option>
                <option value="minute">{t("triggers.minutes")}</option>
                <option value="hour">{t("triggers.hours")}</option>
              </NativeSelect>
            </div>,
          )
        : null}
      {form.mode === "at"
        ? text("fireAt", t("triggers.fireAt"), t("triggers.fireAtHelp"), { inputMode: "numeric" })
        : null}
      {form.mode === "fixed_time" ? (
        <>
          {field(
            "plan",
            t("triggers.cycle"),
            t("triggers.cycleHelp"),
            <NativeSelect
              id={`${id}-plan`}
              value={form.fixedPlan}
              onChange={(e) => setForm((f) => ({ ...f, fixedPlan: e.target.value as TriggerForm["fixedPlan"] }))}
            >
              <option value="daily">{t("triggers.daily")}</option>
              <option value="weekly">{t("triggers.weekly")}</option>
              <option value="monthly">{t("triggers.monthly")}</option>
            </NativeSelect>,
          )}
          {form.fixedPlan === "weekly"
            ? field(
                "weekday",
                t("triggers.week"),
                t("triggers.weeklyHint"),
                <NativeSelect
                  id={`${id}-weekday`}
                  value={form.weekday}
                  onChange={(e) => setForm((f) => ({ ...f, weekday: e.target.value }))}
                >
                  {WEEKDAYS.map(([value, key]) => (
                    <option key={value} value={value}>
                      {t(`triggers.${key}`)}
                    </option>
                  ))}
                </NativeSelect>,
              )
            : null}
          {form.fixedPlan === "monthly"
            ? text("day", t("triggers.date"), t("triggers.triggeredDateEveryMonthSuch"))
            : null}
          {text("hour", t("triggers.hour"), t("triggers.hourHelp"))}
          {text("minute", t("triggers.minute"), t("triggers.minuteHelp"))}
        </>
      ) : null}
    </>
  );
}
